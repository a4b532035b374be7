# End-to-end suites: the built program started as an operator starts it, on
# an Xvfb server of its own (each suite picks a free display, so the suites
# run side by side), driven by real X input through XTEST, with the device
# traffic read from the simulated module's call log. A missing Xvfb, xdotool
# or numpy fails the suite; nothing is skipped. The Qt program's suites run
# in the Linux builds, the release program's in the Windows builds.
option(KESVO_E2E_TESTS "Run the end-to-end suites on Xvfb" ON)
if(KESVO_E2E_TESTS AND TARGET KesvoTest AND NOT WIN32)
  # Debian's interpreter, which has python3-numpy, before any other on PATH.
  find_program(KESVO_E2E_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(KESVO_E2E_PYTHON python3)
  if(NOT KESVO_E2E_PYTHON)
    set(KESVO_E2E_PYTHON python3)
  endif()
  foreach(suite device_traffic spectrum_bars real_display plan_runs reports)
    add_test(NAME e2e_${suite}
             COMMAND ${KESVO_E2E_PYTHON} -m unittest -v test_${suite}
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
    set_tests_properties(e2e_${suite} PROPERTIES
      TIMEOUT 120
      ENVIRONMENT "KESVO_E2E_PROGRAM=$<TARGET_FILE:KesvoTest>;KESVO_E2E_SCREENSHOTS=${CMAKE_BINARY_DIR}/e2e-screenshots;PYTHONDONTWRITEBYTECODE=1")
  endforeach()
endif()

if(WIN32)
  # The release program end to end: KesvoTest.exe started from the folder of
  # the release zip under Wine, on an Xvfb of its own, driven with real X input
  # (tests/e2e/test_release_program.py). CanvasProbe runs the same window
  # in-process for the same session and writes out its canvas, which the
  # program's picture on the screen must equal. The zip comes from
  # scripts/package-windows, run first as a fixture.
  add_executable(CanvasProbe CanvasProbe.cpp)
  target_include_directories(CanvasProbe PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(CanvasProbe PRIVATE kesvo_win32_window)
  add_dependencies(CanvasProbe KESVODLL KesvoTest)
  if(KESVO_WINDOW_EMULATOR)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(kesvo_release_arch x86)
    else()
      set(kesvo_release_arch x64)
    endif()
    find_program(KESVO_E2E_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
    find_program(KESVO_E2E_PYTHON python3)
    add_test(NAME release_zip COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/package-windows ${kesvo_release_arch})
    set_tests_properties(release_zip PROPERTIES FIXTURES_SETUP release_zip)
    add_test(NAME e2e_release_program
             COMMAND ${KESVO_E2E_PYTHON} -m unittest -v test_release_program
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
    set_tests_properties(e2e_release_program PROPERTIES
      FIXTURES_REQUIRED release_zip
      RESOURCE_LOCK ${KESVO_WINDOW_EMULATOR_LOCK}
      COST 1000
      TIMEOUT 600
      ENVIRONMENT "KESVO_E2E_RELEASE_ZIP=${PROJECT_SOURCE_DIR}/dist/KesvoTest-windows-${kesvo_release_arch}.zip;KESVO_E2E_WINE=sh ${PROJECT_SOURCE_DIR}/cmake/${KESVO_WINE_RUNNER} ${CMAKE_BINARY_DIR}/wineprefix-window;KESVO_E2E_PROBE=$<TARGET_FILE:CanvasProbe>;KESVO_E2E_SCREENSHOTS=${CMAKE_BINARY_DIR}/e2e-screenshots;PYTHONDONTWRITEBYTECODE=1")
  endif()
endif()
