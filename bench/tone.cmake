# Speed of the tone measurements (tone level, THD) beside the readout
# analysis of the same block, made by the simulated module's signal model.
add_executable(tone_bench ${CMAKE_CURRENT_LIST_DIR}/tone_bench.cpp)
target_include_directories(tone_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(tone_bench PRIVATE kesvo_dsp kesvo_module_model kesvo_allocation_counter
  benchmark::benchmark)
