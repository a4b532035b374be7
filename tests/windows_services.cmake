# The Windows services: the current directory as UTF-8, its ANSI code page
# form and the calibration path, the device library bound by LoadLibrary, system error
# texts, replacing a file in one step, and KesvoPlan given a path outside
# the ANSI code page.
kesvo_add_test(windows_services_tests
  SOURCES test_windows_services.cpp test_file_store_windows.cpp LIBS kesvo_core kesvo_plan)

# Binding the device library from a directory of the test's choosing: a
# small program that binds and reports (and the library lacking an
# operation, tests/CMakeLists.txt).
add_executable(bind_probe BindProbe.cpp)
target_link_libraries(bind_probe PRIVATE kesvo_device)
add_dependencies(windows_services_tests KESVODLL bind_probe incomplete_device KesvoPlan)
