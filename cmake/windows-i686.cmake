# 32-bit Windows (mingw-w64): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-i686.cmake
set(LANSUO_WINDOWS_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
