# Test plans: the reader, the runner against the traffic model, the report,
# and the window's "Run Test Plan..." through the headless operator driver
# (toolkit free, so this suite runs on every build, under Wine too).
kesvo_add_test(plan_tests
  SOURCES test_test_plans.cpp
  LIBS kesvo_traffic_model kesvo_headless_operator kesvo_window)
# The sample plans are read from a copy in the build tree, which every test
# runner sees (the 32-bit one sees the build directory only); configure_file
# renews a copy whenever its plan changes.
file(GLOB kesvo_sample_plans CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/plans/*.plan)
foreach(sample ${kesvo_sample_plans})
  get_filename_component(sample_name ${sample} NAME)
  configure_file(${sample} ${CMAKE_BINARY_DIR}/bin/plans/${sample_name} COPYONLY)
endforeach()
target_compile_definitions(plan_tests PRIVATE KESVO_PLANS_DIR="${CMAKE_BINARY_DIR}/bin/plans"
  KESVO_CALIBRATION_FILE="${CMAKE_BINARY_DIR}/bin/Sample020_CalibrationModule.OUT")

# Appends runs to a results log as KesvoPlan does; two of them at once must
# leave every run whole, the header once (a cross build runs both through
# its emulator: two Wine processes).
add_executable(plan_log_writer PlanLogWriter.cpp)
target_link_libraries(plan_log_writer PRIVATE kesvo_plan)
set_target_properties(plan_log_writer PROPERTIES AUTOMOC OFF)
# The results log and KesvoPlan as processes: writers killed while they
# append, Ctrl+C during a run, the module's call log (POSIX signals).
if(NOT WIN32)
  kesvo_add_test(plan_process_tests SOURCES test_plan_processes.cpp LIBS kesvo_plan)
  target_compile_definitions(plan_process_tests PRIVATE
    KESVO_PLAN_LOG_WRITER="$<TARGET_FILE:plan_log_writer>"
    KESVO_PLAN_PROGRAM="$<TARGET_FILE:KesvoPlan>"
    KESVO_CALIBRATION_FILE="${PROJECT_SOURCE_DIR}/module/Sample020_CalibrationModule.OUT"
    KESVO_SAMPLE_PLAN="${PROJECT_SOURCE_DIR}/plans/end-of-line.plan")
  add_dependencies(plan_process_tests plan_log_writer KesvoPlan KESVODLL)
endif()
if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
  string(REPLACE ";" "|" kesvo_log_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  add_test(NAME plan_log_two_writers
    COMMAND ${CMAKE_COMMAND} -DWRITER=$<TARGET_FILE:plan_log_writer>
            -DLOG=${CMAKE_CURRENT_BINARY_DIR}/plan_log_two_writers.csv -DRUNS=200
            "-DEMULATOR=${kesvo_log_emulator}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/PlanLogConcurrent.cmake)
endif()

# KesvoPlan end to end on the simulated module, as a line's script runs it:
# the sample plan passes on the sample calibration file with a flat response
# (within 0.1 dB), fails on a quiet microphone 1 (tone level), on one that
# rolls off early (response: the analytic -13.18 dB at 10000 Hz against 1000
# Hz for a corner at 2000 Hz, within 0.05 dB) and on a distorting one (THD:
# the model's 5.90 %, within 2 %); the plan of both microphones passes on the
# sample calibration and fails when either microphone's roll-off moves. A plan
# with an error and a missing device library end with status 2 and no report.
# A cross build runs these through its emulator (Wine).
if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
  string(REPLACE ";" "|" kesvo_plan_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  set(kesvo_plan_bad "${CMAKE_CURRENT_BINARY_DIR}/bad.plan")
  file(WRITE "${kesvo_plan_bad}" "plan: P\nstep: S\n  chn1: 200 Hz\n  record: mic1\n")
  set(kesvo_plan_example "${CMAKE_BINARY_DIR}/bin/plans/end-of-line.plan")
  set(kesvo_plan_microphones "${CMAKE_BINARY_DIR}/bin/plans/both-microphones.plan")
  # kesvo_plan_run(name EXPECT status [PLAN file] [SETTING "key = value"]
  #   [ARGS a|b|...] [REPORT 1] [COPY_PROGRAM] [NO_CALIBRATION] [OLD_FORM]
  #   [OUT pattern] [ERR pattern] [ADDED pattern]):
  # one run of KesvoPlan (PlanExitCode.cmake says what each means; PLAN is
  # the sample end-of-line plan unless given). Output patterns are CMake
  # regular expressions, in which each line ends in "~".
  function(kesvo_plan_run name)
    cmake_parse_arguments(RUN "COPY_PROGRAM;NO_CALIBRATION;OLD_FORM"
      "EXPECT;PLAN;SETTING;ARGS;REPORT;OUT;ERR;ADDED" "" ${ARGN})
    if(NOT RUN_PLAN)
      set(RUN_PLAN ${kesvo_plan_example})
    endif()
    if(NOT RUN_REPORT)
      set(RUN_REPORT 0)
    endif()
    set(options "")
    if(DEFINED RUN_ARGS)
      list(APPEND options "-DARGS=${RUN_ARGS}")
    endif()
    foreach(flag COPY_PROGRAM NO_CALIBRATION OLD_FORM)
      if(RUN_${flag})
        list(APPEND options -D${flag}=1)
      endif()
    endforeach()
    add_test(NAME kesvoplan_${name}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:KesvoPlan> -DPLAN=${RUN_PLAN}
              -DCALIBRATION=${PROJECT_SOURCE_DIR}/module/Sample020_CalibrationModule.OUT
              "-DSETTING=${RUN_SETTING}" -DREPORT=${RUN_REPORT} -DEXPECT=${RUN_EXPECT} ${options}
              "-DSTDOUT_MATCH=${RUN_OUT}" "-DERROR_MATCH=${RUN_ERR}" "-DADDED_MATCH=${RUN_ADDED}"
              "-DEMULATOR=${kesvo_plan_emulator}" -DDIR=${CMAKE_CURRENT_BINARY_DIR}/kesvoplan_${name}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/PlanExitCode.cmake)
  endfunction()
  # Each row traced: the time with milliseconds, the station (the computer's
  # name here), the software, the simulated library's version text, the
  # plan's and the calibration file's fingerprints and a 128-bit run id.
  kesvo_plan_run(passes EXPECT 0 REPORT 1 ERR "^$"
    OUT "^Mic1 at 1 kHz~(  [^~]* PASS~)+Mic1 response~  response +-?0\\.(0[0-9]|10)  [^~]* PASS~PASS~$"
    ADDED "^(20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.[0-9][0-9][0-9]Z,unit-1,End-of-line check,[^~]*,PASS,[^,~]+,Kestrova Test Module 2\\.00 [0-9a-f.]+,Kestrova Simulated Test Module 1\\.0,[0-9a-f]+,[0-9a-f]+,[0-9a-f]+~)+$")
  # The station named on the command line; a run without a calibration file
  # refused, or made on the module's defaults when asked, and logged so; a
  # log of the old form keeps its nine columns and says so; a file that is
  # not a log (the calibration file) is refused and left as it is.
  kesvo_plan_run(station EXPECT 0 REPORT 1 ARGS "${kesvo_plan_example}|--report|report.csv|--unit|unit-1|--station|Bench 7, line 3"
    ADDED "^([^~]*,PASS,\"Bench 7, line 3\",Kestrova Test Module 2\\.00 [^~]*~)+$")
  kesvo_plan_run(no_calibration EXPECT 2 NO_CALIBRATION OUT "^$"
    ERR "^no calibration file .*Sample020_CalibrationModule\\.OUT: the module would run uncalibrated~$")
  kesvo_plan_run(uncalibrated EXPECT 0 NO_CALIBRATION REPORT 1
    ARGS "${kesvo_plan_example}|--report|report.csv|--unit|unit-1|--uncalibrated"
    ADDED "^([^~]*,[0-9a-f]+,none,[0-9a-f]+~)+$")
  kesvo_plan_run(old_form_log EXPECT 0 REPORT 1 OLD_FORM
    ERR "^KesvoPlan: the results log report\\.csv has the nine columns of the old form: the run is logged without its station, software, module, hashes and run id~$"
    ADDED "^([^,~]*,unit-1,End-of-line check,[^,~]*,[^,~]*,[^,~]*,[^,~]*,[^,~]*,(PASS|FAIL)~)+$")
  kesvo_plan_run(calibration_as_log EXPECT 2 OUT "^$"
    ARGS "${kesvo_plan_example}|--report|Sample020_CalibrationModule.OUT|--unit|unit-1"
    ERR "^KesvoPlan: cannot use the results log Sample020_CalibrationModule\\.OUT: not a results log: its first line is not a results log's header \\(nothing was written to it\\)~$")
  kesvo_plan_run(quiet_microphone EXPECT 1 SETTING "mic1_gain_db = -20" REPORT 1
    OUT "~  tone level at 1000 Hz +[0-9.]+  80 to 100 dB SPL  FAIL~.*~  response [^~]* PASS~FAIL~$")
  kesvo_plan_run(early_rolloff EXPECT 1 SETTING "mic1_rolloff_hz = 2000" REPORT 1
    OUT "~  tone level at 1000 Hz [^~]* PASS~.*~  response +-13\\.(1[3-9]|2[0-3])  within 3 dB of 1000 Hz  FAIL~FAIL~$")
  kesvo_plan_run(distortion EXPECT 1 SETTING "distortion = 20" REPORT 1
    OUT "~  thd +(5\\.7[89]|5\\.[89][0-9]|6\\.0[0-2])  at most 5 %  FAIL~.*~  response [^~]* PASS~FAIL~$")
  # The analytic levels and responses of both microphones' roll-offs are in
  # the plan's comments.
  kesvo_plan_run(microphones_pass EXPECT 0 PLAN ${kesvo_plan_microphones} REPORT 1
    OUT "~  tone level at 10000 Hz +75\\.(3[5-9]|4[0-5])  [^~]* PASS~Mic2 response~  response +-8\\.(29|3[0-9])  [^~]* PASS~PASS~$")
  kesvo_plan_run(microphone2_rolls_off_early EXPECT 1 PLAN ${kesvo_plan_microphones}
    SETTING "mic2_rolloff_hz = 3000" REPORT 1
    OUT "~  tone level at 10000 Hz [^~]* FAIL~Mic2 response~  response +-10\\.[0-9]+  [^~]* FAIL~FAIL~$")
  kesvo_plan_run(microphone2_rolls_off_late EXPECT 1 PLAN ${kesvo_plan_microphones}
    SETTING "mic2_rolloff_hz = 5000" REPORT 1
    OUT "~  tone level at 10000 Hz +77\\.[0-9]+  74 to 76.6 dB SPL  FAIL~Mic2 response~  response [^~]* PASS~FAIL~$")
  kesvo_plan_run(microphone1_rolls_off EXPECT 1 PLAN ${kesvo_plan_microphones}
    SETTING "mic1_rolloff_hz = 20000" REPORT 1
    OUT "^Mic1 at 1 kHz~(  [^~]* PASS~)+Mic1 response~  response +-0\\.9[0-9]  [^~]* FAIL~")
  # The datasheet plan: averaged THD and THD+N at 1 kHz, a third-octave sweep
  # in a response mask and a level mask. It passes on the sample calibration
  # (every level within 0.05 dB of flat); a microphone whose roll-off starts
  # at 3000 Hz fails both masks, worst at 10000 Hz (the analytic -10.34 dB
  # against 1000 Hz, 7.34 dB below the mask's -3 dB there).
  set(kesvo_plan_datasheet "${CMAKE_BINARY_DIR}/bin/plans/microphone-datasheet.plan")
  kesvo_plan_run(datasheet_passes EXPECT 0 PLAN ${kesvo_plan_datasheet} REPORT 1
    OUT "~  thd\\+n +0\\.9[0-9]  at most 2 %  PASS~.*~  response mask of 1000 Hz +(0\\.9[5-9]|1\\.0[0-5])  margin at least 0 dB  PASS \\(worst at [0-9.]+ Hz\\)~.*~  level at 10000 Hz \\(sweep\\) +-?0\\.0[0-5]  -3\\.00 to 2\\.00 dB  PASS~  level mask .*PASS~$")
  kesvo_plan_run(datasheet_rolls_off EXPECT 1 PLAN ${kesvo_plan_datasheet} SETTING "mic1_rolloff_hz = 3000" REPORT 1
    OUT "~  response mask of 1000 Hz +-7\\.(29|3[0-9])  margin at least 0 dB  FAIL \\(worst at 10000 Hz\\)~.*~  level at 10000 Hz \\(sweep\\) +-10\\.(29|3[0-9])  -3\\.00 to 2\\.00 dB  FAIL~  level mask +-5\\.[0-9]+  margin at least 0 dB  FAIL \\(worst at 10000 Hz\\)~.*FAIL~$")
  # A dead unit: every recording without data; no message, each check says
  # why it has no figure, and standard error names the steps.
  kesvo_plan_run(dead_unit EXPECT 1 SETTING "record_byte_count = 0" REPORT 1
    OUT "^Mic1 at 1 kHz~  peak frequency +none  990 to 1010 Hz  FAIL \\(no data\\)~.*FAIL~$"
    ERR "^KesvoPlan: step \"Mic1 at 1 kHz\": the recording received no data~KesvoPlan: step \"Mic1 response\": the recording received no data~$")
  kesvo_plan_run(plan_error EXPECT 2 PLAN ${kesvo_plan_bad} OUT "^$"
    ERR "bad.plan:3: frequency 200 Hz is below 250 Hz")
  # The command line itself: --help, an unknown option named, the unit
  # required; and a program without its device library.
  kesvo_plan_run(help EXPECT 0 ARGS "--help" OUT "^usage: KesvoPlan PLAN --unit SERIAL \\[--report FILE\\] \\[--station NAME\\] \\[--uncalibrated\\]~.*~usage: KesvoPlan --summary \\(LOG\\.\\.\\. \\| --database DSN=NAME\\) \\[--station NAME\\]~.*~usage: KesvoPlan --upload LOG \\[--database DSN=NAME\\]~" ERR "^$")
  kesvo_plan_run(unknown_option EXPECT 2 ARGS "${kesvo_plan_example}|--unit|u|--x" OUT "^$"
    ERR "^KesvoPlan: unknown option \"--x\"~usage:")
  kesvo_plan_run(no_unit EXPECT 2 ARGS "${kesvo_plan_example}" OUT "^$"
    ERR "^KesvoPlan: no unit given: every run is logged under the unit's serial number~")
  kesvo_plan_run(no_library EXPECT 2 COPY_PROGRAM
    ERR "KesvoPlan: cannot use the device library.*Error Loading VTQInterface DLL Library")
  add_dependencies(plan_tests KesvoPlan KESVODLL)
endif()

# The results database against a PostgreSQL server the test starts itself
# (tests/e2e/test_results_database.py): runs from KesvoPlan and from the
# window's plan run (plan_window_run: the toolkit-free window whose dialogs
# answer with a plan and serials) arrive whole, four processes at once, a
# server away and back, --upload, hostile text, a refused password, and the
# summary of the database against the log's. Skipped, with the reason, only
# when the server or ODBC packages are missing. The 64-bit Windows build runs
# KesvoPlan.exe's cases under Wine; the 32-bit runner's chroot has no i386
# unixODBC and psqlODBC.
if(NOT WIN32 OR (CMAKE_CROSSCOMPILING_EMULATOR AND CMAKE_SIZEOF_VOID_P EQUAL 8))
  set(kesvo_database_window_run "")
  set(kesvo_database_launcher "")
  if(WIN32)
    # KesvoPlan.exe under Wine, whose odbc32 reaches the host's unixODBC.
    string(REPLACE ";" "|" kesvo_database_launcher "${CMAKE_CROSSCOMPILING_EMULATOR}")
  else()
    add_executable(plan_window_run PlanWindowRun.cpp)
    target_link_libraries(plan_window_run PRIVATE kesvo_window)
    set_target_properties(plan_window_run PROPERTIES AUTOMOC OFF)
    add_dependencies(plan_window_run KesvoPlan KESVODLL)
    set(kesvo_database_window_run "$<TARGET_FILE:plan_window_run>")
  endif()
  find_program(KESVO_DATABASE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(KESVO_DATABASE_PYTHON python3)
  add_test(NAME results_database
           COMMAND ${KESVO_DATABASE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_results_database.py)
  set_tests_properties(results_database PROPERTIES
    SKIP_RETURN_CODE 77
    TIMEOUT 900
    ENVIRONMENT "KESVO_PLAN_PROGRAM=$<TARGET_FILE:KesvoPlan>;KESVO_PLAN_WINDOW_RUN=${kesvo_database_window_run};KESVO_PLAN_LAUNCHER=${kesvo_database_launcher};KESVO_CALIBRATION_FILE=${PROJECT_SOURCE_DIR}/module/Sample020_CalibrationModule.OUT;PYTHONDONTWRITEBYTECODE=1")
endif()
