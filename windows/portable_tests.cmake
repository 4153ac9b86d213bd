# The unit tests of the portable libraries, built for Windows and run under
# wine as on Linux (included by tests.cmake). Not here: the tests whose
# fixtures are POSIX's own or the host's tools (mkfs.fat, mtools and
# fsck.fat make and check the FAT tests' images; the pseudo-terminal;
# FIFOs, sockets, file-size limits), the PNG encoder's, whose reference is
# libpng's writer (Debian has no libpng for mingw), and the terminal
# library's, of which the Windows build has only the scan codes.

# What the Linux build has beside its graphics library for the tests: the
# PSF reader (here only the build-time embedder uses it) and the charts read
# back from the screen and from PNG files.
add_library(mlog_psf_font STATIC ${PROJECT_SOURCE_DIR}/graphics/psf_font.cpp)
target_include_directories(mlog_psf_font PUBLIC ${PROJECT_SOURCE_DIR}/graphics)
target_link_libraries(mlog_psf_font PRIVATE mlog_warnings)
add_library(mlog_chart_picture STATIC ${tests}/support/cell_chart_reading.cpp ${tests}/support/chart_picture.cpp
  ${tests}/support/png_reading_win32.cpp)
target_include_directories(mlog_chart_picture PUBLIC ${tests}/support)
target_compile_definitions(mlog_chart_picture PRIVATE NOMINMAX WIN32_LEAN_AND_MEAN)
target_link_libraries(mlog_chart_picture PUBLIC mlog_graphics windowscodecs ole32 uuid PRIVATE mlog_warnings)

mlog_add_test(chart_test ${tests}/chart/value_axis_test.cpp ${tests}/chart/column_chart_test.cpp
  ${tests}/chart/cell_chart_test.cpp)
target_link_libraries(chart_test PRIVATE mlog_chart mlog_chart_picture)

mlog_add_test(graphics_test ${tests}/graphics/video_mode_test.cpp ${tests}/graphics/psf_font_test.cpp
  ${tests}/graphics/outtext_test.cpp ${tests}/graphics/area_scale_test.cpp ${tests}/graphics/cell_screen_test.cpp
  ${tests}/graphics/png_writer_test.cpp)
target_link_libraries(graphics_test PRIVATE mlog_chart_picture mlog_psf_font mlog_area_scale)

foreach(name fat_table_test)
  mlog_add_test(fat_${name} ${tests}/fat/${name}.cpp)
  target_link_libraries(fat_${name} PRIVATE mlog_fat)
endforeach()


# DOS time stamps in Berlin's local time: wine gives the process the zone
# of the TZ it starts with.
add_executable(fat_fat_time_test ${tests}/fat/fat_time_test.cpp)
target_link_libraries(fat_fat_time_test PRIVATE GTest::gtest GTest::gtest_main mlog_test_support mlog_fat mlog_warnings)
gtest_discover_tests(fat_fat_time_test DISCOVERY_TIMEOUT 60 ${mlog_test_discovery}
  PROPERTIES TIMEOUT 60 ENVIRONMENT TZ=Europe/Berlin)

# mlogbar's data file: its numbers, read from DOS text files.
mlog_add_test(mlogbar_expense_file_test ${tests}/mlogbar/expense_file_test.cpp)
target_link_libraries(mlogbar_expense_file_test PRIVATE mlog_expense_data)

# COMMAND.COM's ways, on folder drives.
mlog_add_test(command_dos_compatibility_test ${tests}/command/dos_compatibility_test.cpp)
target_link_libraries(command_dos_compatibility_test PRIVATE mlog_command mlog_archive mlog_test_backend)
