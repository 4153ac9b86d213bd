# The graphics library on Windows (included by CMakeLists.txt beside this
# file): the portable core, the PNG from the zlib encoder over Debian's
# mingw zlib in place of libpng, the console in place of the terminal and
# its modules, a GDI window in place of the SDL one.

# The font tables are made by the embedder built for the build machine:
# it runs at build time, where the Windows programs cannot.
find_program(MLOG_HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(font_embed ${CMAKE_CURRENT_BINARY_DIR}/mlog_font_embed_host)
add_custom_command(
  OUTPUT ${font_embed}
  COMMAND ${MLOG_HOST_CXX} -std=c++20 -O1 -o ${font_embed} font_embed.cpp psf_font.cpp -lz
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
  DEPENDS font_embed.cpp psf_font.cpp psf_font.h
  COMMENT "Building the font embedder for the build machine")
embed_vga_fonts(${font_embed})

# zlib linked statically, as the C++ runtime is: the .exe needs no DLL beside it.
find_library(MLOG_MINGW_ZLIB NAMES libz.a REQUIRED)
find_path(MLOG_MINGW_ZLIB_INCLUDE zlib.h REQUIRED)
add_library(mlog_png_encoding STATIC png_encoding.cpp)
target_include_directories(mlog_png_encoding PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${MLOG_MINGW_ZLIB_INCLUDE})
target_link_libraries(mlog_png_encoding PUBLIC ${MLOG_MINGW_ZLIB} PRIVATE mlog_warnings)

add_library(mlog_graphics STATIC
  bitmap_font.cpp cell_screen.cpp display_adapter.cpp graphics_library.cpp png_display.cpp raster.cpp video_mode.cpp
  console_key_win32.cpp display_choice_win32.cpp png_writer_win32.cpp terminal_display_win32.cpp
  terminal_key_win32.cpp window_display_win32.cpp ${CMAKE_CURRENT_BINARY_DIR}/vga_fonts.cpp)
target_include_directories(mlog_graphics PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(mlog_graphics PRIVATE NOMINMAX WIN32_LEAN_AND_MEAN)
# glibc's program_invocation_short_name, for the messages that name the program.
target_compile_options(mlog_graphics PRIVATE -include ${CMAKE_CURRENT_SOURCE_DIR}/program_name_win32.h)
add_library(mlog_area_scale STATIC area_scale.cpp)
target_include_directories(mlog_area_scale PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(mlog_area_scale PRIVATE mlog_warnings)
target_link_libraries(mlog_graphics PUBLIC gdi32 PRIVATE mlog_area_scale mlog_png_encoding mlog_terminal mlog_warnings)
