# The tests that the Windows build runs, of the layers it has so far
# (included by tests/CMakeLists.txt, with its mlog_add_test).
set(tests ${PROJECT_SOURCE_DIR}/tests)

mlog_add_test(dos_dos_names_test ${tests}/dos/dos_names_test.cpp)
target_link_libraries(dos_dos_names_test PRIVATE mlog_dos)


# The Win32 side of the layers: tests/windows.
mlog_add_test(windows_host_errors_test ${tests}/windows/windows_host_errors_test.cpp)
target_link_libraries(windows_host_errors_test PRIVATE mlog_dos)
