# The part of the MinGW-w64 toolchains that both share: the -posix compilers
# (std::thread and friends on winpthreads) named by KESVO_MINGW_PREFIX, and
# libraries and headers searched only in that target's root.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${KESVO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESVO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KESVO_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${KESVO_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${KESVO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
