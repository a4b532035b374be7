# Statistics over a results log: yields and figures against hand-worked
# values, the rows that are never counted, the text and CSV forms.
kesvo_add_test(plan_statistics_tests
  SOURCES test_plan_statistics.cpp
  LIBS kesvo_plan)
# A log the program wrote before its rows were traced, and the summary it
# printed then, copied where every test runner sees them.
foreach(data old-form.results.csv old-summary.csv old-summary.txt)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/${data} ${CMAKE_BINARY_DIR}/bin/testdata/${data} COPYONLY)
endforeach()
target_compile_definitions(plan_statistics_tests PRIVATE KESVO_TEST_DATA_DIR="${CMAKE_BINARY_DIR}/bin/testdata")

# The fuzz target's checks on 20000 generated inputs, under the preset's
# sanitizers, beside the other targets' (tests/reliability.cmake); the
# coverage-guided runs use the fuzz preset.
if(KESVO_BUILD_APP)
  add_executable(fuzz_smoke_results_log
    ${PROJECT_SOURCE_DIR}/fuzz/fuzz_results_log.cpp FuzzSmokeMain.cpp)
  target_include_directories(fuzz_smoke_results_log PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_smoke_results_log PRIVATE kesvo_plan)
  add_test(NAME fuzz_smoke_results_log
    COMMAND fuzz_smoke_results_log 20000 ${PROJECT_SOURCE_DIR}/fuzz/results_log.dict)
  # The runs the results database reads back, and the pending file's lines.
  add_executable(fuzz_smoke_pending_runs
    ${PROJECT_SOURCE_DIR}/fuzz/fuzz_pending_runs.cpp FuzzSmokeMain.cpp)
  target_include_directories(fuzz_smoke_pending_runs PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_smoke_pending_runs PRIVATE kesvo_plan)
  add_test(NAME fuzz_smoke_pending_runs
    COMMAND fuzz_smoke_pending_runs 20000 ${PROJECT_SOURCE_DIR}/fuzz/results_log.dict)
endif()

# KesvoPlan --summary on a small log, as a line's script runs it (through the
# emulator in a cross build): the text, the CSV, and status 2 for a log that
# cannot be read.
if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
  string(REPLACE ";" "|" kesvo_summary_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  add_test(NAME kesvoplan_summary
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:KesvoPlan>
            "-DEMULATOR=${kesvo_summary_emulator}" -DDIR=${CMAKE_CURRENT_BINARY_DIR}/kesvoplan_summary
            -P ${CMAKE_CURRENT_SOURCE_DIR}/PlanSummaryRun.cmake)
endif()
