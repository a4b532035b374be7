# Appending a run to the results log, with the log empty and with 300 MB in it.
add_executable(results_log_bench ${CMAKE_CURRENT_SOURCE_DIR}/results_log_bench.cpp)
target_include_directories(results_log_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(results_log_bench PRIVATE kesvo_plan benchmark::benchmark)
