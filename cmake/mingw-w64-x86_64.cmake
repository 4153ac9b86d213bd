# Cross-builds the Windows programs (x86-64, Windows 10 or later) with
# Debian's mingw-w64: the -posix variant of GCC, whose libstdc++ has
# std::thread (over winpthreads). The C++ runtime, libgcc and winpthreads are
# linked statically, so each .exe runs with nothing installed beside it.
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# scripts/windows.sh builds and tests this way, under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_SYSTEM_VERSION 10)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

# Headers and libraries of the target only; programs (the build's own tools)
# of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# winpthreads statically too (-static), not only libstdc++ and libgcc.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests of the cross-built binaries run under wine (scripts/windows.sh
# starts its server and names the prefix). Debian's wine64 package installs
# the loader outside PATH.
find_program(MLOG_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MLOG_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MLOG_WINE})
endif()
