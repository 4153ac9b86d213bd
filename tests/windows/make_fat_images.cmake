# Makes the FAT images that the Windows FAT tests open under wine, with the
# independent tools of the host: mkfs.fat (dosfstools) formats them, mcopy
# (mtools) puts LOG.DAT in. Run natively by CTest before those tests, in
# FOLDER, afresh. Each tool runs under a time limit and a file-size limit.
cmake_minimum_required(VERSION 3.13)
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})

function(run_bounded)
  # 140000 blocks of 512 bytes: the largest image is 64 MiB.
  execute_process(COMMAND sh -c "ulimit -f 140000 && exec \"$0\" \"$@\"" ${ARGN}
    WORKING_DIRECTORY ${FOLDER} TIMEOUT 60 RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${result}\n${out}")
  endif()
endfunction()

# Content of several clusters, lines of their number.
set(content "")
foreach(line RANGE 1 700)
  string(APPEND content "Service record line ${line}\r\n")
endforeach()
file(WRITE ${FOLDER}/LOG.DAT "${content}")

# name, KiB, the FAT size (mkfs.fat's own choice where empty)
set(formats "fat12-360k|360|" "fat12-1440k|1440|" "fat16-32m|32768|-F16" "fat32-64m|65536|-F32")
foreach(format ${formats})
  string(REPLACE "|" ";" fields "${format}")
  list(GET fields 0 name)
  list(GET fields 1 kib)
  list(LENGTH fields count)
  set(options "")
  if(count GREATER 2)
    list(GET fields 2 options)
  endif()
  run_bounded(mkfs.fat --invariant ${options} -C ${name}.img ${kib})
  run_bounded(env MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null mcopy -i ${name}.img LOG.DAT ::LOG.DAT)
endforeach()
