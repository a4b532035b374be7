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
