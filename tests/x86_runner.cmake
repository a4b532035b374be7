# The 32-bit runner's own start (cmake/wine32-run.sh) with binfmt_misc not
# mounted, and mounted with another entry registered: a program runs either
# way (tests/wine32_run_start.sh).
if(CMAKE_CROSSCOMPILING_EMULATOR AND KESVO_WINE_RUNNER STREQUAL "wine32-run.sh")
  add_test(NAME x86_runner_start
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wine32_run_start.sh ${PROJECT_SOURCE_DIR}/cmake/wine32-run.sh
            ${CMAKE_BINARY_DIR}/wineprefix $<TARGET_FILE:KesvoPlan>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
