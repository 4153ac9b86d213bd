# The tests that the Windows build runs, of the layers it has so far
# (included by tests/CMakeLists.txt, with its mlog_add_test).
set(tests ${PROJECT_SOURCE_DIR}/tests)

mlog_add_test(dos_dos_names_test ${tests}/dos/dos_names_test.cpp)
target_link_libraries(dos_dos_names_test PRIVATE mlog_dos)


# The Win32 side of the layers: tests/windows.
mlog_add_test(windows_host_errors_test ${tests}/windows/windows_host_errors_test.cpp)
target_link_libraries(windows_host_errors_test PRIVATE mlog_dos)

# The FAT engine on images that the host's mkfs.fat and mcopy make before
# (a setup test run natively), checked by fsck.fat and mtype after (the
# cleanup test); the test binary itself runs under wine, as one CTest test,
# in the images' folder.
# mkfs.fat and fsck.fat live in sbin, which an ordinary user's PATH lacks:
# the scripts get the system's PATH, as every program a test starts does.
set(fat_images ${CMAKE_CURRENT_BINARY_DIR}/windows-fat-images)
set(system_path PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
add_test(NAME windows_fat_images_made
  COMMAND ${CMAKE_COMMAND} -E env ${system_path} ${CMAKE_COMMAND} -DFOLDER=${fat_images}
          -P ${tests}/windows/make_fat_images.cmake)
add_test(NAME windows_fat_images_checked
  COMMAND ${CMAKE_COMMAND} -E env ${system_path} ${CMAKE_COMMAND} -DFOLDER=${fat_images}
          -P ${tests}/windows/check_fat_images.cmake)
add_executable(windows_fat_images_test ${tests}/windows/fat_images_win32_test.cpp)
target_link_libraries(windows_fat_images_test PRIVATE GTest::gtest GTest::gmock GTest::gtest_main mlog_test_support
  mlog_fat mlog_warnings)
add_test(NAME windows_fat_images_test COMMAND windows_fat_images_test WORKING_DIRECTORY ${fat_images})
set_tests_properties(windows_fat_images_made PROPERTIES FIXTURES_SETUP windows_fat_images TIMEOUT 300)
set_tests_properties(windows_fat_images_checked PROPERTIES FIXTURES_CLEANUP windows_fat_images TIMEOUT 300)
set_tests_properties(windows_fat_images_test PROPERTIES FIXTURES_REQUIRED windows_fat_images TIMEOUT 300)
set_tests_properties(windows_fat_images_made windows_fat_images_checked windows_fat_images_test
  PROPERTIES LABELS windows)

foreach(name console_keys_test console_cells_test)
  mlog_add_test(windows_${name} ${tests}/windows/${name}.cpp)
  target_link_libraries(windows_${name} PRIVATE mlog_windows_console mlog_terminal)
endforeach()

# The backend on a real console: wine gives one to a process started in a
# pseudo-terminal, which script(1) (util-linux) opens; its exit code is the
# test's (-e). The whole binary is one CTest test, bounded like the others.
add_executable(windows_console_backend_test ${tests}/windows/console_backend_test.cpp)
target_link_libraries(windows_console_backend_test PRIVATE GTest::gtest GTest::gtest_main mlog_windows_console
  mlog_warnings)
add_test(NAME windows_console_backend_test
  COMMAND script -qec "${MLOG_WINE} $<TARGET_FILE:windows_console_backend_test>" /dev/null)
set_tests_properties(windows_console_backend_test PROPERTIES TIMEOUT 120 LABELS windows)

mlog_add_test(windows_command_runner_test ${tests}/windows/command_runner_win32_test.cpp)
target_link_libraries(windows_command_runner_test PRIVATE mlog_dos)

mlog_add_test(windows_expense_file_test ${tests}/windows/expense_file_win32_test.cpp)
target_link_libraries(windows_expense_file_test PRIVATE mlog_expense_data)
