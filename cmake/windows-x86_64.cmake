# 64-bit Windows (mingw-w64): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86_64.cmake
set(LANSUO_WINDOWS_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
