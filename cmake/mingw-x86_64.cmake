# Cross-building for 64-bit Windows with Debian's MinGW-w64 x86_64 compilers.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KESVO_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
