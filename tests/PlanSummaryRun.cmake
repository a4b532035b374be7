# KesvoPlan --summary run as a script on a line runs it (cmake -P): in a fresh
# directory DIR it writes a results log of two units (SN-1 passes; SN-2 fails,
# then passes on a retest) and a torn last row, and runs
#   [EMULATOR...] PROGRAM --summary log.csv [--csv]
# there, then on a log that does not exist. EMULATOR is the cross-compiling
# emulator's command with its words joined by "|". Worked by hand: units 2,
# runs 3, first-pass yield 1 of 2 = 50.0 %, final yield 2 of 2 = 100.0 %;
# level 90, 85, 95 within 80 to 100: mean 90, sd 5, Cp 20 / 30 = 0.67, Cpk
# min(10, 10) / 15 = 0.67; the torn row is reported, not counted. Then three
# stations' logs of the traced form read at once (the same run in two of them
# counted once), with a station and a time filter, and an option that is
# wrong.
foreach(var PROGRAM DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PlanSummaryRun.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
file(WRITE "${DIR}/log.csv"
  "time,unit,plan,step,check,measured,low,high,verdict\n"
  "2026-12-17T09:00:00Z,SN-1,End-of-line check,Mic1 at 1 kHz,peak level,90.00,80,100,PASS\n"
  "2026-12-17T09:00:00Z,SN-1,End-of-line check,,verdict,,,,PASS\n"
  "2026-12-17T09:01:00Z,SN-2,End-of-line check,Mic1 at 1 kHz,peak level,85.00,80,100,PASS\n"
  "2026-12-17T09:01:00Z,SN-2,End-of-line check,Mic1 response,response,-4.20,-3,3,FAIL\n"
  "2026-12-17T09:01:00Z,SN-2,End-of-line check,,verdict,,,,FAIL\n"
  "2026-12-17T09:02:00Z,SN-2,End-of-line check,Mic1 at 1 kHz,peak level,95.00,80,100,PASS\n"
  "2026-12-17T09:02:00Z,SN-2,End-of-line check,Mic1 response,response,1.10,-3,3,PASS\n"
  "2026-12-17T09:02:00Z,SN-2,End-of-line check,,verdict,,,,PASS\n"
  "2026-12-17T09:03:00Z,SN-3,End-of-line check,Mic1 at 1 kHz,peak level,70.0")

set(emulator)
if(EMULATOR)
  string(REPLACE "|" ";" emulator "${EMULATOR}")
endif()

# Runs the program with ARGN; sets status, out and err (lines joined by "~").
macro(run_summary)
  execute_process(COMMAND ${emulator} "${PROGRAM}" ${ARGN} WORKING_DIRECTORY "${DIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  foreach(stream out err)
    string(REPLACE "\r" "" ${stream} "${${stream}}")
    string(REPLACE "\n" "~" ${stream} "${${stream}}")
  endforeach()
endmacro()

function(expect_match what text pattern)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what} does not match: ${pattern}")
  endif()
endfunction()

run_summary(--summary log.csv)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--summary: exit status ${status}, expected 0")
endif()
expect_match("the text" "${out}"
  "~Not counted~  rows +1~.*~  torn last row +yes~.*~  line 10: torn: the file ends inside this row~")
expect_match("the text" "${out}"
  "~Plan: End-of-line check~  units +2~  runs +3~  aborted runs +0~  first-pass yield +50.0 %  \\(1 of 2\\)~  final yield +100.0 %  \\(2 of 2\\)~")
expect_match("the text" "${out}"
  "~    peak level: 80 to 100~      runs +3   failures +0~      mean +90.000   sd +5.000~      min +85.00   max +95.00~      measured +3~      Cp +0.67   Cpk +0.67~")

run_summary(--summary log.csv --csv)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--summary --csv: exit status ${status}, expected 0")
endif()
expect_match("the CSV" "${out}"
  "^plan,plan_sha256,step,check,low,high,units,runs,aborted,first_pass_yield,final_yield,figures,failures,mean,sd,min,max,cp,cpk~End-of-line check,,,,,,2,3,0,50.0,100.0,,,,,,,,~End-of-line check,,Mic1 at 1 kHz,peak level,80,100,,3,,,,3,0,90,5,85,95,0.6666666666666666,0.6666666666666666~")
expect_match("standard error" "${err}" "line 10: torn: the file ends inside this row")

run_summary(--summary missing.csv)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "--summary of a missing log: exit status ${status}, expected 2")
endif()
expect_match("standard error" "${err}" "^KesvoPlan: cannot read the log missing.csv: ")

# Three stations: SN-1 fails on A and passes its retest on B; C's run of SN-4
# is also in B's log. Units 3 (SN-1, SN-2, SN-4), runs 4, first pass 2 of 3,
# final 3 of 3.
set(header "time,unit,plan,step,check,measured,low,high,verdict,station,software,module,plan_sha256,calibration_sha256,run\n")
function(traced_run var time unit station run level verdict)
  set(trace "${station},Kestrova Test Module 2.00 abc1234,Module 1.0,0123456789abcdef,fedcba9876543210,${run}")
  set(${var} "${${var}}${time},${unit},P,S,level,${level},80,100,${verdict},${trace}\n${time},${unit},P,,verdict,,,,${verdict},${trace}\n" PARENT_SCOPE)
endfunction()
set(a "${header}")
traced_run(a 2026-12-18T10:00:00.000Z SN-1 A r1 79.00 FAIL)
set(b "${header}")
traced_run(b 2026-12-18T10:05:00.000Z SN-1 B r2 85.00 PASS)
traced_run(b 2026-12-18T10:06:00.000Z SN-2 B r3 95.00 PASS)
set(c "${header}")
traced_run(c 2026-12-18T10:07:00.000Z SN-4 C r4 90.00 PASS)
traced_run(b 2026-12-18T10:07:00.000Z SN-4 C r4 90.00 PASS)
file(WRITE "${DIR}/a.csv" "${a}")
file(WRITE "${DIR}/b.csv" "${b}")
file(WRITE "${DIR}/c.csv" "${c}")
run_summary(--summary a.csv b.csv c.csv)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--summary of three logs: exit status ${status}, expected 0")
endif()
expect_match("the text" "${out}"
  "^Results logs:~  a.csv~  b.csv~  c.csv~  rows +10~  runs +4~  runs in two logs +1  \\(counted once\\)~")
expect_match("the text" "${out}"
  "~Plan: P~  revision 0123456789abcdef~  units +3~  runs +4~  aborted runs +0~  first-pass yield +66.7 %  \\(2 of 3\\)~  final yield +100.0 %  \\(3 of 3\\)~")
run_summary(--summary a.csv b.csv c.csv --station B --since 2026-12-18T10:06)
expect_match("the text" "${out}" "~  units +1~  runs +1~")
run_summary(--summary a.csv --until 18.12.2026)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "--until with a wrong time: exit status ${status}, expected 2")
endif()
expect_match("standard error" "${err}" "^KesvoPlan: the time \"18.12.2026\" is not a UTC time")
