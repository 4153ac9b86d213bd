# Checks what the Windows FAT tests wrote under wine, with the independent
# tools of the host: fsck.fat -n finds each written image sound, mtype reads
# back each file as the test says it wrote it, and no replacement copy is
# left beside the images. Run natively by CTest after those tests.
cmake_minimum_required(VERSION 3.13)
file(GLOB written ${FOLDER}/*.expected)
if(NOT written)
  message(FATAL_ERROR "the Windows FAT tests wrote no image")
endif()
foreach(expected ${written})
  string(REGEX REPLACE "\\.expected$" "" image ${expected})
  get_filename_component(name ${image} NAME)
  execute_process(COMMAND sh -c "ulimit -f 1024 && exec fsck.fat -n \"$0\"" ${image}
    TIMEOUT 60 RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR out MATCHES "\n[^\n]*(differ|Reclaimed|lost|bad|Free cluster)")
    message(FATAL_ERROR "fsck.fat on ${name}: ${result}\n${out}")
  endif()
  execute_process(COMMAND env MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null mtype -i ${image} ::MNTDATA/NEW.DAT
    TIMEOUT 60 RESULT_VARIABLE result OUTPUT_VARIABLE content ERROR_VARIABLE error)
  file(READ ${expected} wanted)
  if(NOT result EQUAL 0 OR NOT content STREQUAL wanted)
    message(FATAL_ERROR "mtype of MNTDATA/NEW.DAT on ${name} is not what was written: ${result} ${error}")
  endif()
  message(STATUS "${name}: sound, NEW.DAT as written")
endforeach()
file(GLOB leftovers ${FOLDER}/.*.mlog-*)
if(leftovers)
  message(FATAL_ERROR "replacement copies left beside the images: ${leftovers}")
endif()
