# A backup onto a FAT image killed at many moments under wine: the host's
# mkfs.fat and mcopy make the image first (a setup test run natively), the
# test binary kills its child (windows_fat_backup_child) and reads each
# image back with mlogcmd.exe, and fsck.fat and mtype check every killed
# image natively after (the cleanup test). Each mode a CTest test of its
# own, so that the series run side by side; every file each writes
# under 10 MB (20480 blocks of 512 bytes), the image itself 1.44 MB. The
# wine server is started first where none runs yet (scripts/windows.sh
# has), out of that limit and of CTest's pipes: every wine program of the
# run would be under the limit of the program that started it.
set(crash_images ${CMAKE_CURRENT_BINARY_DIR}/windows-fat-crash-images)
get_filename_component(wine_dir ${MLOG_WINE} DIRECTORY)
add_executable(windows_fat_backup_child ${tests}/windows/fat_backup_child_win32.cpp)
target_link_options(windows_fat_backup_child PRIVATE -municode)
target_link_libraries(windows_fat_backup_child PRIVATE mlog_fat mlog_warnings)
target_include_directories(windows_fat_backup_child PRIVATE ${PROJECT_SOURCE_DIR}/harness)  # file_helpers.h
mlog_add_whole_test(windows_fat_backup_killed_test ${tests}/windows/fat_backup_killed_win32_test.cpp)
target_link_libraries(windows_fat_backup_killed_test PRIVATE mlog_fat)
add_dependencies(windows_fat_backup_killed_test windows_fat_backup_child mlogcmd)
add_test(NAME windows_fat_crash_images_made
  COMMAND ${CMAKE_COMMAND} -E env ${system_path} sh ${tests}/windows/fat_crash_images.sh make ${crash_images})
add_test(NAME windows_fat_crash_images_checked
  COMMAND ${CMAKE_COMMAND} -E env ${system_path} sh ${tests}/windows/fat_crash_images.sh check ${crash_images})
set_tests_properties(windows_fat_crash_images_made PROPERTIES FIXTURES_SETUP windows_fat_crash_images TIMEOUT 60)
set_tests_properties(windows_fat_crash_images_checked PROPERTIES FIXTURES_CLEANUP windows_fat_crash_images TIMEOUT 300)
foreach(mode journaled journaled_each inplace inplace_each)
  add_test(NAME windows_fat_backup_killed_${mode}
    COMMAND sh -c "\"$0/wineserver\" -p </dev/null >/dev/null 2>&1; ulimit -f 20480 && exec \"$@\"" ${wine_dir}
            ${MLOG_WINE} $<TARGET_FILE:windows_fat_backup_killed_test>
            --gtest_filter=*/${mode} WORKING_DIRECTORY ${crash_images})
  set_tests_properties(windows_fat_backup_killed_${mode} PROPERTIES FIXTURES_REQUIRED windows_fat_crash_images
    TIMEOUT 300)
endforeach()
set_tests_properties(windows_fat_crash_images_made windows_fat_crash_images_checked
  windows_fat_backup_killed_journaled windows_fat_backup_killed_journaled_each windows_fat_backup_killed_inplace
  windows_fat_backup_killed_inplace_each PROPERTIES LABELS windows)
