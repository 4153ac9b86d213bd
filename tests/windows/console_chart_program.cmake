# mlogbar.exe in wine's console with no console on standard input: the
# chart is written where the cursor is, as lines of text, and stays; the
# program does not wait. script(1) gives wine the pseudo-terminal that
# becomes the console; what it shows is read from script's output, the
# escape sequences and blanks taken out. Wine writes the console in the
# locale's character set: the locale is UTF-8 whatever the caller's.
# Bounded in time and in file size.
#   cmake -DWINDOWS_MLOGBAR=... -DWINE=... -DFOLDER=... -P console_chart_program.cmake
cmake_minimum_required(VERSION 3.13)
include(${CMAKE_CURRENT_LIST_DIR}/mlogbar_folder.cmake)

# name | the data file's lines ("," between them; empty: no file) | texts shown ("," between them)
set(cases
  "three months|120.5,300,45.25|MOTORLOG V3.1,Months,Jan   Feb   Mar,300 ┐,0 ┴"
  "no data file||Error in opening file,MOTORLOG V3.1,Months")
string(ASCII 27 escape)
set(failures "")
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 lines)
  list(GET fields 2 texts)
  string(REPLACE "," ";" texts "${texts}")
  string(MAKE_C_IDENTIFIER "${name}" id)
  set(folder ${FOLDER}/${id})
  make_mlogbar_folder(${folder} "${lines}")
  # 4096 blocks of 512 bytes: 2 MiB of screen output at most.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env MLOG_DISPLAY=terminal LC_ALL=C.UTF-8
            sh -c "ulimit -f 4096 && exec script -qec \"$0 $1 </dev/null\" /dev/null </dev/null" ${WINE} ${WINDOWS_MLOGBAR}
    WORKING_DIRECTORY ${folder} TIMEOUT 90 RESULT_VARIABLE result OUTPUT_VARIABLE shown ERROR_VARIABLE shown)
  # Wine's console moves the cursor over blanks rather than writing them:
  # the texts are looked for without their spaces.
  string(REGEX REPLACE "${escape}\\[[0-9;?]*[A-Za-z]" "" shown "${shown}")
  string(REGEX REPLACE "[ \r\n]" "" shown "${shown}")
  if(NOT result EQUAL 0)
    string(APPEND failures "${name}: exit ${result}\n${shown}\n")
    continue()
  endif()
  foreach(text ${texts})
    string(REPLACE " " "" bare "${text}")
    string(FIND "${shown}" "${bare}" at)
    if(at EQUAL -1)
      string(APPEND failures "${name}: no \"${text}\" in the console\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
