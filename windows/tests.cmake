# The tests that the Windows build runs, of the layers it has so far
# (included by tests/CMakeLists.txt, with its mlog_add_test).
set(tests ${PROJECT_SOURCE_DIR}/tests)

mlog_add_test(dos_dos_names_test ${tests}/dos/dos_names_test.cpp)
target_link_libraries(dos_dos_names_test PRIVATE mlog_dos)

mlog_add_test(dos_drive_containment_test ${tests}/dos/drive_containment_test.cpp)
target_link_libraries(dos_drive_containment_test PRIVATE mlog_drives mlog_volumes)

mlog_add_test(codepage_code_page_437_test ${tests}/codepage/code_page_437_test.cpp)
target_link_libraries(codepage_code_page_437_test PRIVATE mlog_codepage)

# A test binary that runs as one CTest test (add_test beside it): its tests
# need what gtest_discover_tests cannot give each (a working folder, a
# fixture, a command around the emulator).
function(mlog_add_whole_test name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main mlog_test_support mlog_warnings)
endfunction()

# The Win32 side of the layers: tests/windows.
# The host-folder drive, with a child that it kills or lets end.
add_executable(windows_folder_writer_child ${tests}/windows/folder_writer_child_win32.cpp)
target_link_options(windows_folder_writer_child PRIVATE -municode)
target_link_libraries(windows_folder_writer_child PRIVATE mlog_volumes mlog_warnings)
mlog_add_test(windows_folder_volume_test ${tests}/windows/folder_volume_win32_test.cpp)
target_link_libraries(windows_folder_volume_test PRIVATE mlog_volumes)
target_include_directories(windows_folder_volume_test PRIVATE ${PROJECT_SOURCE_DIR}/harness)  # file_helpers.h
add_dependencies(windows_folder_volume_test windows_folder_writer_child)

mlog_add_test(windows_dos_drives_test ${tests}/windows/dos_drives_win32_test.cpp)
target_link_libraries(windows_dos_drives_test PRIVATE mlog_drives mlog_volumes)
target_include_directories(windows_dos_drives_test PRIVATE ${PROJECT_SOURCE_DIR}/harness)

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
mlog_add_whole_test(windows_fat_images_test ${tests}/windows/fat_images_win32_test.cpp)
target_link_libraries(windows_fat_images_test PRIVATE mlog_fat)
add_dependencies(windows_fat_images_test windows_folder_writer_child)
add_test(NAME windows_fat_images_test COMMAND windows_fat_images_test WORKING_DIRECTORY ${fat_images})
set_tests_properties(windows_fat_images_made PROPERTIES FIXTURES_SETUP windows_fat_images TIMEOUT 300)
set_tests_properties(windows_fat_images_checked PROPERTIES FIXTURES_CLEANUP windows_fat_images TIMEOUT 300)
set_tests_properties(windows_fat_images_test PROPERTIES FIXTURES_REQUIRED windows_fat_images TIMEOUT 300)
set_tests_properties(windows_fat_images_made windows_fat_images_checked windows_fat_images_test
  PROPERTIES LABELS windows)

# Links on the drive: the host's own symbolic links, which
# make_link_folder.cmake makes natively first (a setup test), seen under
# wine from the binary run as one CTest test in that folder.
set(link_folder ${CMAKE_CURRENT_BINARY_DIR}/windows-link-folder)
add_test(NAME windows_link_folder_made
  COMMAND ${CMAKE_COMMAND} -E env ${system_path} ${CMAKE_COMMAND} -DFOLDER=${link_folder}
          -P ${tests}/windows/make_link_folder.cmake)
mlog_add_whole_test(windows_folder_links_test ${tests}/windows/folder_links_win32_test.cpp)
target_link_libraries(windows_folder_links_test PRIVATE mlog_volumes)
target_include_directories(windows_folder_links_test PRIVATE ${PROJECT_SOURCE_DIR}/harness)
# The test's writes and removals change the folder: its own command makes
# the folder afresh before the binary runs, so that a run again (CTest's
# after a timeout) starts from the folder the first found.
add_test(NAME windows_folder_links_test
  COMMAND ${CMAKE_COMMAND} -E env ${system_path}
          sh -c "\"$1\" -DFOLDER=\"$2\" -P \"$3\" && cd \"$2\" && exec \"$4\" \"$5\""
          sh ${CMAKE_COMMAND} ${link_folder} ${tests}/windows/make_link_folder.cmake ${MLOG_WINE}
          $<TARGET_FILE:windows_folder_links_test>)
set_tests_properties(windows_link_folder_made PROPERTIES FIXTURES_SETUP windows_link_folder TIMEOUT 60)
set_tests_properties(windows_folder_links_test PROPERTIES FIXTURES_REQUIRED windows_link_folder TIMEOUT 120)
set_tests_properties(windows_link_folder_made windows_folder_links_test PROPERTIES LABELS windows)

foreach(name console_keys_test console_cells_test)
  mlog_add_test(windows_${name} ${tests}/windows/${name}.cpp)
  target_link_libraries(windows_${name} PRIVATE mlog_windows_console mlog_terminal)
endforeach()

# The backend on a real console: wine gives one to a process started in a
# pseudo-terminal, which script(1) (util-linux) opens; its exit code is the
# test's (-e). The whole binary is one CTest test, bounded like the others.
mlog_add_whole_test(windows_console_backend_test ${tests}/windows/console_backend_test.cpp)
target_link_libraries(windows_console_backend_test PRIVATE mlog_windows_console)
add_test(NAME windows_console_backend_test
  COMMAND script -qec "${MLOG_WINE} $<TARGET_FILE:windows_console_backend_test>" /dev/null)
set_tests_properties(windows_console_backend_test PROPERTIES TIMEOUT 120 LABELS windows)

mlog_add_test(windows_drive_variables_test ${tests}/windows/drive_variables_win32_test.cpp)
target_link_libraries(windows_drive_variables_test PRIVATE mlog_dos)

mlog_add_test(windows_command_runner_test ${tests}/windows/command_runner_win32_test.cpp)
target_link_libraries(windows_command_runner_test PRIVATE mlog_dos)

mlog_add_test(windows_expense_file_test ${tests}/windows/expense_file_win32_test.cpp)
target_link_libraries(windows_expense_file_test PRIVATE mlog_expense_data)

mlog_add_test(windows_png_writer_test ${tests}/windows/png_writer_win32_test.cpp)
target_link_libraries(windows_png_writer_test PRIVATE mlog_graphics mlog_png_encoding)

# The backend on a console window of its own, whose buffer can be resized:
# wine's conhost on the display of the wine desktop (scripts/windows.sh
# starts a virtual X server before the wine server).
mlog_add_whole_test(windows_console_window_test ${tests}/windows/console_window_test.cpp)
target_link_libraries(windows_console_window_test PRIVATE mlog_windows_console)
add_test(NAME windows_console_window_test COMMAND windows_console_window_test)
set_tests_properties(windows_console_window_test PROPERTIES TIMEOUT 120 LABELS windows)

# mlogbar.exe's PNG against the Linux build's mlogbar (MLOG_LINUX_MLOGBAR,
# which scripts/windows.sh names when the Linux build has one).
set(MLOG_LINUX_MLOGBAR "" CACHE FILEPATH "The Linux build's mlogbar, whose PNGs mlogbar.exe's must equal")
if(MLOG_LINUX_MLOGBAR)
  add_test(NAME windows_mlogbar_png_matches_linux
    COMMAND ${CMAKE_COMMAND} -DLINUX_MLOGBAR=${MLOG_LINUX_MLOGBAR} -DWINDOWS_MLOGBAR=$<TARGET_FILE:mlogbar>
            -DWINE=${MLOG_WINE} -DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/windows-mlogbar-png
            -P ${tests}/windows/chart_png_matches.cmake)
  set_tests_properties(windows_mlogbar_png_matches_linux PROPERTIES TIMEOUT 300 LABELS windows)
else()
  message(STATUS "No MLOG_LINUX_MLOGBAR: mlogbar.exe's PNG is not compared with the Linux build's")
endif()

# mlogbar's chart in the console's cells, on a real console (as above).
mlog_add_whole_test(windows_console_chart_test ${tests}/windows/console_chart_test.cpp)
target_link_libraries(windows_console_chart_test PRIVATE mlog_chart)
add_test(NAME windows_console_chart_test
  COMMAND script -qec "${MLOG_WINE} $<TARGET_FILE:windows_console_chart_test>" /dev/null)
set_tests_properties(windows_console_chart_test PROPERTIES TIMEOUT 120 LABELS windows)

# mlogbar's GDI window on wine's desktop, in the virtual X server that
# scripts/windows.sh starts.
mlog_add_whole_test(windows_window_display_test ${tests}/windows/window_display_test.cpp)
target_link_libraries(windows_window_display_test PRIVATE mlog_graphics mlog_area_scale)
add_test(NAME windows_window_display_test COMMAND windows_window_display_test)
set_tests_properties(windows_window_display_test PROPERTIES TIMEOUT 120 LABELS windows)

# mlogbar.exe itself in wine's console, as lines of text (standard input
# no console), through script(1).
add_test(NAME windows_mlogbar_console_chart
  COMMAND ${CMAKE_COMMAND} -DWINDOWS_MLOGBAR=$<TARGET_FILE:mlogbar> -DWINE=${MLOG_WINE}
          -DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/windows-mlogbar-console -P ${tests}/windows/console_chart_program.cmake)
set_tests_properties(windows_mlogbar_console_chart PROPERTIES TIMEOUT 200 LABELS windows)

# mlogcmd's Windows platform files on a real console and on pipes (as the
# console backend's test above).
mlog_add_whole_test(windows_mlogcmd_console_test ${tests}/windows/mlogcmd_console_win32_test.cpp)
target_link_libraries(windows_mlogcmd_console_test PRIVATE mlog_command)
add_test(NAME windows_mlogcmd_console_test
  COMMAND script -qec "${MLOG_WINE} $<TARGET_FILE:windows_mlogcmd_console_test>" /dev/null)
set_tests_properties(windows_mlogcmd_console_test PROPERTIES TIMEOUT 120 LABELS windows)

# The portable tests of the DOS console, mlogarch's screens and mlogcmd's
# interpreter, run from scripted keys on folder drives in temporary folders.
# Not here: the tests whose fixtures are POSIX's own (a program run through
# the pseudo-terminal, a shell script for COMSPEC, a host file named NUL,
# /proc, tmpfs mounts, resource limits).
foreach(test console/text_console_test archive/error_trap_test archive/framed_window_test
             archive/line_editor_test command/batch_arguments_test)
  string(REPLACE "/" "_" name ${test})
  mlog_add_test(${name} ${tests}/${test}.cpp)
  target_link_libraries(${name} PRIVATE mlog_test_backend mlog_archive mlog_command)
endforeach()
# The interpreter's tests but for the two whose unreadable file is a link
# to /proc/self/mem.
add_executable(command_batch_interpreter_test ${tests}/command/batch_interpreter_test.cpp)
target_link_libraries(command_batch_interpreter_test PRIVATE GTest::gtest GTest::gmock GTest::gtest_main
  mlog_test_support mlog_command mlog_warnings)
gtest_discover_tests(command_batch_interpreter_test DISCOVERY_TIMEOUT 60 ${mlog_test_discovery}
  TEST_FILTER "-BatchInterpreter.CommandsWithDosWordingAndErrorlevel:BatchInterpreter.ABatchFileThatCannotBeReadIsADosError"
  PROPERTIES TIMEOUT 60)

# mlogcmd.exe run in a real console (as above) and into a pipe.
mlog_add_whole_test(windows_mlogcmd_program_test ${tests}/windows/mlogcmd_program_win32_test.cpp)
target_link_libraries(windows_mlogcmd_program_test PRIVATE mlog_dos)
add_dependencies(windows_mlogcmd_program_test mlogcmd)
add_test(NAME windows_mlogcmd_program_test
  COMMAND script -qec "${MLOG_WINE} $<TARGET_FILE:windows_mlogcmd_program_test>" /dev/null)
set_tests_properties(windows_mlogcmd_program_test PROPERTIES TIMEOUT 180 LABELS windows)

# The console harness (harness/console_session.h) on a console window of
# its own in the virtual X server: its own tests against a program that
# shows the key records it reads, and mlogbar.exe's character chart.
add_subdirectory(${PROJECT_SOURCE_DIR}/harness ${PROJECT_BINARY_DIR}/harness)
add_executable(key_record_echo ${tests}/windows/key_record_echo.cpp)
target_link_libraries(key_record_echo PRIVATE mlog_warnings)
mlog_add_whole_test(windows_console_session_test ${tests}/windows/console_session_test.cpp)
target_link_libraries(windows_console_session_test PRIVATE mlog_console_harness)
target_compile_definitions(windows_console_session_test PRIVATE MLOG_WINDOWS_BIN="$<TARGET_FILE_DIR:mlogbar>")
add_dependencies(windows_console_session_test key_record_echo mlogbar)
add_test(NAME windows_console_session_test COMMAND windows_console_session_test)
set_tests_properties(windows_console_session_test PROPERTIES TIMEOUT 120 LABELS windows)

# mlogarch.exe and mlogcmd.exe end to end in a console window of its own,
# with drives A: and B: of the wine prefix in folders of the test's own (with_wine_drives.sh;
# the tests that map them take turns). The menu is compared with the Linux
# build's as its terminal shows it (MLOG_LINUX_BIN: the Linux build's
# programs, pty_screen_dump among them), which scripts/windows.sh names.
set(MLOG_LINUX_BIN "" CACHE PATH "The Linux build's bin folder, whose mlogarch's menu mlogarch.exe's must equal")
if(TARGET mlogarch)
  mlog_add_whole_test(windows_mlogarch_console_test ${tests}/windows/mlogarch_console_test.cpp)
  target_link_libraries(windows_mlogarch_console_test PRIVATE mlog_console_harness mlog_devices)
  target_compile_definitions(windows_mlogarch_console_test PRIVATE MLOG_MLOGARCH="$<TARGET_FILE:mlogarch>")
  add_dependencies(windows_mlogarch_console_test mlogarch mlogcmd)
  set(with_drives bash ${tests}/windows/with_wine_drives.sh ${CMAKE_CURRENT_BINARY_DIR}/windows-mlogarch-drives)
  add_test(NAME windows_mlogarch_console_test
    COMMAND ${with_drives} ${MLOG_WINE} $<TARGET_FILE:windows_mlogarch_console_test> --gtest_filter=-*AsOnLinux)
  set_tests_properties(windows_mlogarch_console_test PROPERTIES TIMEOUT 200 LABELS windows RESOURCE_LOCK wine_drives)
  mlog_add_whole_test(windows_mlogcmd_console_session_test ${tests}/windows/mlogcmd_console_session_test.cpp)
  target_link_libraries(windows_mlogcmd_console_session_test PRIVATE mlog_console_harness)
  target_compile_definitions(windows_mlogcmd_console_session_test PRIVATE MLOG_MLOGCMD="$<TARGET_FILE:mlogcmd>")
  add_dependencies(windows_mlogcmd_console_session_test mlogcmd)
  add_test(NAME windows_mlogcmd_console_session_test
    COMMAND ${with_drives} ${MLOG_WINE} $<TARGET_FILE:windows_mlogcmd_console_session_test>)
  set_tests_properties(windows_mlogcmd_console_session_test PROPERTIES TIMEOUT 120 LABELS windows
    RESOURCE_LOCK wine_drives)
  if(MLOG_LINUX_BIN)
    set(linux_menu ${CMAKE_CURRENT_BINARY_DIR}/windows-mlogarch-linux-menu)
    # 2048 blocks of 512 bytes: 1 MiB at most.
    add_test(NAME windows_mlogarch_linux_menu
      COMMAND sh -c "ulimit -f 2048 && rm -rf \"$1\" && mkdir -p \"$1/mntdata\" && exec \"$2/pty_screen_dump\" \"$1\" 5 23 'Backup or Restore data files ? ' \"$2/mlogarch\" MLOG_DRIVE_A=\"$1/drive-a\" >\"$1/menu.txt\""
              sh ${linux_menu} ${MLOG_LINUX_BIN})
    add_test(NAME windows_mlogarch_menu_as_on_linux
      COMMAND ${CMAKE_COMMAND} -E env MLOG_LINUX_MENU=${linux_menu}/menu.txt
              ${with_drives} ${MLOG_WINE} $<TARGET_FILE:windows_mlogarch_console_test> --gtest_filter=*AsOnLinux)
    set_tests_properties(windows_mlogarch_linux_menu PROPERTIES TIMEOUT 60 LABELS windows FIXTURES_SETUP linux_menu)
    set_tests_properties(windows_mlogarch_menu_as_on_linux PROPERTIES TIMEOUT 120 LABELS windows
      FIXTURES_REQUIRED linux_menu RESOURCE_LOCK wine_drives)
  else()
    message(STATUS "No MLOG_LINUX_BIN: mlogarch.exe's menu is not compared with the Linux build's")
  endif()
endif()

# The zip of the programs (scripts/windows_zip.sh) made into a folder of
# the test's own and looked into; its programs run from it under wine.
add_test(NAME windows_zip_contents
  COMMAND bash ${tests}/windows/zip_contents.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${MLOG_WINE})
set_tests_properties(windows_zip_contents PROPERTIES TIMEOUT 200 LABELS windows)

# Ctrl-C between a batch job's lines, through wine's console in a
# pseudo-terminal: "Terminate batch job (Y/N)?" and Y.
add_test(NAME windows_mlogcmd_break
  COMMAND sh ${tests}/windows/mlogcmd_break.sh ${MLOG_WINE} $<TARGET_FILE:mlogcmd>
          ${CMAKE_CURRENT_BINARY_DIR}/windows-mlogcmd-break)
set_tests_properties(windows_mlogcmd_break PROPERTIES TIMEOUT 120 LABELS windows)

# mlogcmd.exe on a FAT image as drive A:, made and checked by the host's
# mkfs.fat, mtools and fsck.fat (in sbin: the system's PATH, as above).
add_test(NAME windows_mlogcmd_image
  COMMAND ${CMAKE_COMMAND} -E env ${system_path} sh ${tests}/windows/mlogcmd_image.sh ${MLOG_WINE}
          $<TARGET_FILE:mlogcmd> ${CMAKE_CURRENT_BINARY_DIR}/windows-mlogcmd-image)
set_tests_properties(windows_mlogcmd_image PROPERTIES TIMEOUT 200 LABELS windows)

# Backups onto a FAT image killed at many moments.
include(${CMAKE_CURRENT_LIST_DIR}/crash_tests.cmake)

# mlogarch's scripts and their runs through the command runner, with a
# stand-in interpreter that records its calls (fake_interpreter.h).
add_executable(fake_interpreter ${tests}/windows/fake_interpreter_win32.cpp)
target_link_libraries(fake_interpreter PRIVATE mlog_warnings)
# Not the test of the command lines as POSIX passes them, one string after
# /C: Windows' runner passes each word in quotes, whose blanks around the
# words cmd.exe drops (windows_command_runner_test checks that line).
add_executable(archive_scripts_test ${tests}/archive/scripts_test.cpp)
target_link_libraries(archive_scripts_test PRIVATE GTest::gtest GTest::gmock GTest::gtest_main
  mlog_test_support mlog_test_backend mlog_archive mlog_warnings)
add_dependencies(archive_scripts_test fake_interpreter)
gtest_discover_tests(archive_scripts_test DISCOVERY_TIMEOUT 60 ${mlog_test_discovery}
  TEST_FILTER "-Scripts.CommandLinesJoinScriptDriveAndNameUnchanged" PROPERTIES TIMEOUT 60)

# The portable libraries' own unit tests.
include(${CMAKE_CURRENT_LIST_DIR}/portable_tests.cmake)
