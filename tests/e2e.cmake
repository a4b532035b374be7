# End-to-end suites: the built program started as an operator starts it, on
# an Xvfb server of its own (each suite picks a free display, so the suites
# run side by side), driven by real X input through XTEST, with the device
# traffic read from the simulated module's call log. A missing Xvfb, xdotool
# or numpy fails the suite; nothing is skipped. The suites drive the Qt
# program on X, so Windows builds have none.
option(KESVO_E2E_TESTS "Run the end-to-end suites on Xvfb" ON)
if(KESVO_E2E_TESTS AND NOT WIN32)
  # Debian's interpreter, which has python3-numpy, before any other on PATH.
  find_program(KESVO_E2E_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(KESVO_E2E_PYTHON python3)
  if(NOT KESVO_E2E_PYTHON)
    set(KESVO_E2E_PYTHON python3)
  endif()
  foreach(suite device_traffic spectrum_bars real_display)
    add_test(NAME e2e_${suite}
             COMMAND ${KESVO_E2E_PYTHON} -m unittest -v test_${suite}
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
    set_tests_properties(e2e_${suite} PROPERTIES
      TIMEOUT 120
      ENVIRONMENT "KESVO_E2E_PROGRAM=$<TARGET_FILE:KesvoTest>;KESVO_E2E_SCREENSHOTS=${CMAKE_BINARY_DIR}/e2e-screenshots;PYTHONDONTWRITEBYTECODE=1")
  endforeach()
endif()
