# The simulated module: its model directly, and the built libKESVODLL.so
# through dlopen from beside the test program.
kesvo_add_test(module_tests
  SOURCES test_module_signal.cpp test_module_settings.cpp test_module_library.cpp
  LIBS kesvo_module_model ${CMAKE_DL_LIBS})
add_dependencies(module_tests KESVODLL)
# The linker's export files, checked against the list of operations, from a
# copy in the build tree, which every test runner sees.
foreach(export_file KESVODLL.def KESVODLL.map)
  configure_file(${PROJECT_SOURCE_DIR}/module/${export_file}
    ${CMAKE_BINARY_DIR}/bin/module-exports/${export_file} COPYONLY)
endforeach()
target_compile_definitions(module_tests PRIVATE
  KESVO_EXPORT_FILES_DIR="${CMAKE_BINARY_DIR}/bin/module-exports")
