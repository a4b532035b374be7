# Cross-building for 32-bit Windows with Debian's MinGW-w64 i686 compilers.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KESVO_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
