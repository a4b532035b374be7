# The Windows services: the current directory in the ANSI code page, the
# calibration path, the device library bound by LoadLibrary, system error
# texts, and replacing a file in one step.
kesvo_add_test(windows_services_tests
  SOURCES test_windows_services.cpp test_file_store_windows.cpp)

# Binding the device library from a directory of the test's choosing: a
# small program that binds and reports, and a library lacking an operation.
add_executable(bind_probe BindProbe.cpp)
target_link_libraries(bind_probe PRIVATE kesvo_core)
add_library(incomplete_device SHARED IncompleteDevice.cpp)
target_include_directories(incomplete_device PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(incomplete_device PROPERTIES
  PREFIX ""
  OUTPUT_NAME KESVODLL
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/incomplete)
add_dependencies(windows_services_tests KESVODLL bind_probe incomplete_device)

# The 32-bit build's entry points on the 4-byte aligned stack that Windows
# promises there: the spectrum and the main window's procedure.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  kesvo_add_test(stack_alignment_tests WINDOW
    SOURCES test_stack_alignment.cpp LIBS kesvo_win32_window)
endif()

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
