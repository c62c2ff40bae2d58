# Cross-building for Windows with Debian's mingw-w64 compilers, posix thread
# model (the one with std::thread and std::mutex). Included by
# windows-x86_64.cmake and windows-i686.cmake, which set LANSUO_WINDOWS_ARCH.
#
# Libraries are looked for only in the cache folder that scripts/windows-libs
# fills (static libpng, libjpeg-turbo, giflib, zlib and GoogleTest):
# -DLANSUO_WINDOWS_LIBS=DIR names it, else $LANSUO_WINDOWS_LIBS, else
# ${XDG_CACHE_HOME:-$HOME/.cache}/lansuo/windows-libs; the architecture's
# folder is below it.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${LANSUO_WINDOWS_ARCH})
set(_triple ${LANSUO_WINDOWS_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
find_program(CMAKE_AR ${_triple}-ar REQUIRED)
find_program(CMAKE_RANLIB ${_triple}-ranlib REQUIRED)

if(NOT LANSUO_WINDOWS_LIBS)
  if(DEFINED ENV{LANSUO_WINDOWS_LIBS})
    set(LANSUO_WINDOWS_LIBS "$ENV{LANSUO_WINDOWS_LIBS}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(LANSUO_WINDOWS_LIBS "$ENV{XDG_CACHE_HOME}/lansuo/windows-libs")
  else()
    set(LANSUO_WINDOWS_LIBS "$ENV{HOME}/.cache/lansuo/windows-libs")
  endif()
endif()
set(LANSUO_WINDOWS_PREFIX "${LANSUO_WINDOWS_LIBS}/${LANSUO_WINDOWS_ARCH}")
# The compiler checks read this file again in projects of their own: give
# them the same folder, or their pkg-config set-up below would name another.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LANSUO_WINDOWS_LIBS)

set(CMAKE_FIND_ROOT_PATH "${LANSUO_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cache's .pc files, and always with the private
# libraries of a static link (libpng's zlib).
set(ENV{PKG_CONFIG_LIBDIR} "${LANSUO_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static)

# Each program carries the C and C++ runtimes and winpthread inside, so it
# needs nothing but Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# 64-bit programs run under Wine here; this machine cannot start 32-bit ones.
if(LANSUO_WINDOWS_ARCH STREQUAL "x86_64" AND EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
endif()
