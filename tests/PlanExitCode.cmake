# One end-to-end run of KesvoPlan as an operator's script starts it, checked
# by its exit status and output (cmake -P). In a fresh directory DIR it puts
# the sample calibration file CALIBRATION, with the line of the key in SETTING
# ("key = value") replaced when given, and runs
#   [EMULATOR...] PROGRAM PLAN --report report.csv --unit unit-1
# there, or PROGRAM with the arguments ARGS (joined by "|") when given.
# EMULATOR is the cross-compiling emulator's command with its words joined by
# "|"; with COPY_PROGRAM the program is first copied into DIR
# alone, away from the device library. The run passes when the status is
# EXPECT, the output matches STDOUT_MATCH and standard error ERROR_MATCH
# (when given; each line of either ends in "~" there, whatever the line
# ending), and the report exists exactly when REPORT is set. With
# NO_CALIBRATION the directory has no calibration file; with OLD_FORM the
# report's earlier row is of the nine columns of the old form; the rows the
# run added must match ADDED_MATCH when given (lines ending in "~").
foreach(var PROGRAM PLAN CALIBRATION DIR EXPECT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PlanExitCode.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
file(READ "${CALIBRATION}" calibration)
if(SETTING)
  string(REGEX MATCH "^[a-z0-9_]+" key "${SETTING}")
  string(REGEX REPLACE "\n${key} = [^\n]*" "\n${SETTING}" changed "${calibration}")
  if(changed STREQUAL calibration)
    message(FATAL_ERROR "the calibration file has no line for ${key}")
  endif()
  set(calibration "${changed}")
endif()
if(NOT NO_CALIBRATION)
  file(WRITE "${DIR}/Sample020_CalibrationModule.OUT" "${calibration}")
endif()

set(program "${PROGRAM}")
if(COPY_PROGRAM)
  get_filename_component(name "${PROGRAM}" NAME)
  file(COPY "${PROGRAM}" DESTINATION "${DIR}")
  set(program "${DIR}/${name}")
endif()
set(command)
if(EMULATOR)
  string(REPLACE "|" ";" command "${EMULATOR}")
endif()
# The report is named relative to the current directory, as a script on the
# line would; with REPORT it already holds an earlier unit's row, so the run
# replaces a file that exists and must keep what it held.
if(OLD_FORM)
  set(earlier "time,unit,plan,step,check,measured,low,high,verdict\nT,unit-0,P,,verdict,,,,PASS\n")
else()
  set(earlier "time,unit,plan,step,check,measured,low,high,verdict,station,software,module,plan_sha256,calibration_sha256,run\nT,unit-0,P,,verdict,,,,PASS,S,K,M,0123456789abcdef,fedcba9876543210,00112233445566778899aabbccddeeff\n")
endif()
if(REPORT)
  file(WRITE "${DIR}/report.csv" "${earlier}")
endif()
if(DEFINED ARGS)
  string(REPLACE "|" ";" args "${ARGS}")
  list(APPEND command "${program}" ${args})
else()
  list(APPEND command "${program}" "${PLAN}" --report report.csv --unit unit-1)
endif()

execute_process(COMMAND ${command} WORKING_DIRECTORY "${DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
foreach(stream out err)
  string(REPLACE "\r" "" ${stream} "${${stream}}")
  string(REPLACE "\n" "~" ${stream} "${${stream}}")
endforeach()
if(NOT status STREQUAL EXPECT)
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECT}")
endif()
if(NOT STDOUT_MATCH STREQUAL "" AND NOT out MATCHES "${STDOUT_MATCH}")
  message(FATAL_ERROR "the output does not match: ${STDOUT_MATCH}")
endif()
if(NOT ERROR_MATCH STREQUAL "" AND NOT err MATCHES "${ERROR_MATCH}")
  message(FATAL_ERROR "standard error does not match: ${ERROR_MATCH}")
endif()
if(REPORT)
  if(NOT EXISTS "${DIR}/report.csv")
    message(FATAL_ERROR "no report was written")
  endif()
  file(READ "${DIR}/report.csv" report)
  string(LENGTH "${earlier}" length)
  string(SUBSTRING "${report}" 0 ${length} head)
  string(SUBSTRING "${report}" ${length} -1 added)
  if(NOT head STREQUAL earlier OR NOT added MATCHES "^[^\n]*,unit-1,")
    message(FATAL_ERROR "the report does not hold the earlier rows and then this run's:\n${report}")
  endif()
  string(REPLACE "\n" "~" added "${added}")
  if(ADDED_MATCH AND NOT added MATCHES "${ADDED_MATCH}")
    message(FATAL_ERROR "the added rows do not match: ${ADDED_MATCH}\n${report}")
  endif()
elseif(EXISTS "${DIR}/report.csv")
  message(FATAL_ERROR "a report was written")
endif()
# Whatever the run, the calibration file is as it was put (a run never
# writes to it, also when it is given as the log).
if(NOT NO_CALIBRATION)
  file(READ "${DIR}/Sample020_CalibrationModule.OUT" after)
  if(NOT after STREQUAL calibration)
    message(FATAL_ERROR "the calibration file changed")
  endif()
endif()
