# mlogbar.exe under wine writes the PNG that the Linux build's mlogbar
# writes for the same data, byte for byte, and ends the same way: for each
# case a data file, an adapter (and so a video mode: 640x480 in 16 colours,
# 640x350 with non-square pixels, two-colour modes) and the two programs run
# in their own folders. Each run is bounded in time and in file size.
#   cmake -DLINUX_MLOGBAR=... -DWINDOWS_MLOGBAR=... -DWINE=... -DFOLDER=... -P chart_png_matches.cmake
cmake_minimum_required(VERSION 3.13)
include(${CMAKE_CURRENT_LIST_DIR}/mlogbar_folder.cmake)

# A run: the program in `folder` with MLOG_DISPLAY=png:chart.png and
# MLOG_ADAPTER=`adapter`; its exit code in `result_var`.
function(draw_chart folder adapter result_var)
  # 16384 blocks of 512 bytes: 8 MiB, far more than any chart's PNG.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env MLOG_DISPLAY=png:chart.png MLOG_ADAPTER=${adapter}
            sh -c "ulimit -f 16384 && exec \"$0\" \"$@\" </dev/null" ${ARGN}
    WORKING_DIRECTORY ${folder} TIMEOUT 90 RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${ARGN} (${adapter}): ${result}\n${out}")
  endif()
  set(${result_var} ${result} PARENT_SCOPE)
endfunction()

# name | adapter | the data file's lines ("," between them; empty: no file)
set(cases
  "twelve months on VGA|vga|120.5,300,45.25,0,999.99,12,400,250,80,60,1000,5"
  "five months on EGA, non-square pixels|ega|10,20,30,40,50"
  "negative and large figures on CGA, two colours|cga|-120,5000,0.5,-3,77777,1,2,3,4,5,6,7"
  "a word ends the figures on Hercules|hercules|42,17.5,dollars,99"
  "no data file on VGA|vga|")
set(failures "")
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 adapter)
  list(SUBLIST fields 2 1 lines)
  string(MAKE_C_IDENTIFIER "${name}" id)
  foreach(side linux windows)
    make_mlogbar_folder(${FOLDER}/${id}/${side} "${lines}")
  endforeach()
  draw_chart(${FOLDER}/${id}/linux ${adapter} linux_result ${LINUX_MLOGBAR})
  draw_chart(${FOLDER}/${id}/windows ${adapter} windows_result ${WINE} ${WINDOWS_MLOGBAR})
  set(linux_png ${FOLDER}/${id}/linux/chart.png)
  set(windows_png ${FOLDER}/${id}/windows/chart.png)
  if(NOT EXISTS ${linux_png})
    string(APPEND failures "${name}: the Linux build wrote no PNG\n")
  elseif(NOT EXISTS ${windows_png})
    string(APPEND failures "${name}: mlogbar.exe wrote no PNG (exit ${windows_result})\n")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${linux_png} ${windows_png} RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      string(APPEND failures "${name}: the PNGs differ (${linux_png}, ${windows_png})\n")
    endif()
  endif()
  if(NOT linux_result EQUAL windows_result)
    string(APPEND failures "${name}: exit ${windows_result} on Windows, ${linux_result} on Linux\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
