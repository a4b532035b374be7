# The simulated module: its model directly, and the built libKESVODLL.so
# through dlopen from beside the test program.
kesvo_add_test(module_tests
  SOURCES test_module_signal.cpp test_module_settings.cpp test_module_library.cpp
  LIBS kesvo_module_model ${CMAKE_DL_LIBS})
add_dependencies(module_tests KESVODLL)
