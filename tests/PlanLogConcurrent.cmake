# Two processes append RUNS runs each to one results log at the same time
# (cmake -P). execute_process starts its commands together, as one pipeline;
# WRITER (plan_log_writer) reads no input. The log must then hold the header
# once, first, and 2 x RUNS whole runs: every line a whole row of a run with
# its six traced columns, 2 x RUNS verdict rows. EMULATOR is the cross-compiling emulator's command with
# its words joined by "|".
foreach(var WRITER LOG RUNS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PlanLogConcurrent.cmake: ${var} is not set")
  endif()
endforeach()
set(command)
if(EMULATOR)
  string(REPLACE "|" ";" command "${EMULATOR}")
endif()
file(REMOVE "${LOG}")
execute_process(
  COMMAND ${command} "${WRITER}" "${LOG}" ${RUNS} a
  COMMAND ${command} "${WRITER}" "${LOG}" ${RUNS} b
  RESULTS_VARIABLE statuses ERROR_VARIABLE errors)
if(NOT statuses STREQUAL "0;0")
  message(FATAL_ERROR "the writers ended with ${statuses}: ${errors}")
endif()

file(READ "${LOG}" log)
set(header "time,unit,plan,step,check,measured,low,high,verdict,station,software,module,plan_sha256,calibration_sha256,run\n")
string(LENGTH "${header}" header_length)
string(SUBSTRING "${log}" 0 ${header_length} first)
if(NOT first STREQUAL header)
  message(FATAL_ERROR "the log does not begin with the header")
endif()
string(SUBSTRING "${log}" ${header_length} -1 rows)
# Every row whole: a check row or a verdict row of one writer's run.
set(time "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9][0-9]Z")
set(unit "[ab]-[0-9]+")
# The six traced columns: the writer's name as station, the software, the
# module, the two fingerprints and a 32-digit run id.
set(hex "[0-9a-f]")
set(id "${hex}${hex}${hex}${hex}${hex}${hex}${hex}${hex}")
set(trace ",[ab],Kestrova Test Module 2\\.00 [0-9a-f.]+,writer,0123456789abcdef,none,${id}${id}${id}${id}")
string(REGEX REPLACE "${time},${unit},Concurrent appends,Step s+,peak level,90.25,80,100,PASS${trace}\n" ""
       rest "${rows}")
string(REGEX MATCHALL "${time},${unit},Concurrent appends,,verdict,,,,PASS${trace}\n" verdicts "${rest}")
string(REGEX REPLACE "${time},${unit},Concurrent appends,,verdict,,,,PASS${trace}\n" "" rest "${rest}")
list(LENGTH verdicts count)
math(EXPR expected "2 * ${RUNS}")
if(NOT count EQUAL expected)
  message(FATAL_ERROR "${count} verdict rows, expected ${expected}")
endif()
if(NOT rest STREQUAL "")
  string(SUBSTRING "${rest}" 0 200 shown)
  message(FATAL_ERROR "the log holds lines that are not whole rows: ${shown}")
endif()
message("${count} runs, the header once, every row whole")
