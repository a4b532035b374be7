# The Windows services: the current directory in the ANSI code page, the
# calibration path, the device library bound by LoadLibrary, system error
# texts, and replacing a file in one step.
kesvo_add_test(windows_services_tests
  SOURCES test_windows_services.cpp test_file_store_windows.cpp)
add_dependencies(windows_services_tests KESVODLL)
