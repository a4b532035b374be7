# Summarising a results log of 1,000,000 rows: time and peak memory.
add_executable(plan_statistics_bench ${CMAKE_CURRENT_LIST_DIR}/plan_statistics_bench.cpp)
target_include_directories(plan_statistics_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(plan_statistics_bench PRIVATE kesvo_plan benchmark::benchmark)
