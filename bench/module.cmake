# Speed of the simulated module's block generation.
add_executable(module_bench ${CMAKE_CURRENT_LIST_DIR}/module_bench.cpp)
target_link_libraries(module_bench PRIVATE kesvo_module_model benchmark::benchmark)
