# Settings of the cross-built Windows programs (MinGW-w64).

# Resource scripts (icon, manifest, version) through windres.
enable_language(RC)

# The C and C++ runtimes and winpthreads are linked in, so the program, the
# simulated module and the test programs need nothing but system DLLs.
add_link_options(-static-libgcc -static-libstdc++ -static)

# Wine runs the cross-built test programs: 64-bit ones under the host's Wine
# (wine-run.sh), 32-bit ones under 32-bit Wine in the i386 chroot that
# scripts/setup makes (wine32-run.sh). The wrapper makes the Wine prefix in
# the build directory on first use. Every test program registered with
# add_test(COMMAND <target>) runs through CMAKE_CROSSCOMPILING_EMULATOR;
# programs that open windows run through KESVO_WINDOW_EMULATOR instead, on an
# Xvfb server and a Wine prefix of their own (one window program at a time:
# tests using it take the RESOURCE_LOCK KESVO_WINDOW_EMULATOR_LOCK).
option(KESVO_RUN_TESTS_UNDER_WINE "Run the cross-built test programs under Wine" OFF)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(KESVO_WINE_RUNNER wine32-run.sh)
else()
  set(KESVO_WINE_RUNNER wine-run.sh)
endif()
if(KESVO_RUN_TESTS_UNDER_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      sh ${PROJECT_SOURCE_DIR}/cmake/${KESVO_WINE_RUNNER} ${CMAKE_BINARY_DIR}/wineprefix)
endif()
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(KESVO_WINDOW_EMULATOR
      sh ${PROJECT_SOURCE_DIR}/cmake/wine-window-run.sh ${KESVO_WINE_RUNNER}
      ${CMAKE_BINARY_DIR}/wineprefix-window)
  set(KESVO_WINDOW_EMULATOR_LOCK wineprefix-window)
endif()

# Static checks of the built Windows binaries, run by CTest on the host with
# MinGW's objdump: the PE format of the target architecture, only system DLLs
# imported, and for a DLL the exact list of its exports.
#   kesvo_add_binary_check(<target> [EXPORTS name...])
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(KESVO_PE_FORMAT pei-i386)
else()
  set(KESVO_PE_FORMAT pei-x86-64)
endif()
find_program(KESVO_OBJDUMP NAMES ${CMAKE_OBJDUMP} objdump REQUIRED)
function(kesvo_add_binary_check target)
  cmake_parse_arguments(ARG "" "" "EXPORTS" ${ARGN})
  add_test(NAME binary_check_${target}
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/check-pe.sh ${KESVO_OBJDUMP} $<TARGET_FILE:${target}>
            ${KESVO_PE_FORMAT} ${ARG_EXPORTS})
endfunction()
