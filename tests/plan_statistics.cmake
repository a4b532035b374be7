# Statistics over a results log: yields and figures against hand-worked
# values, the rows that are never counted, the text and CSV forms.
kesvo_add_test(plan_statistics_tests
  SOURCES test_plan_statistics.cpp
  LIBS kesvo_plan)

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
