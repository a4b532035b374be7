# Cross-building for 32-bit Windows with Debian's MinGW-w64 i686 compilers.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KESVO_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Every double is computed with SSE2 scalar arithmetic, as on the 64-bit
# builds, never on the x87 unit with its 80-bit intermediates, so every build
# computes the same bits. Windows only promises a 4-byte aligned stack where
# it calls into a program (window procedures, callbacks, thread entries):
# functions that keep 16-byte data on the stack align it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
