# Reliability: random operator sessions against an independent traffic model,
# a hostile module, a soak of continuous recording, and short runs of the
# fuzz targets' checks. Sizes for CI by default; longer runs are chosen by
# environment variables (KESVO_RANDOM_SEED, KESVO_RANDOM_SESSIONS,
# KESVO_RANDOM_SESSION_LENGTH, KESVO_SOAK_RECORDINGS).

kesvo_add_test(random_session_tests QT NO_CTEST
  SOURCES test_random_sessions.cpp SessionActions.cpp SessionGenerator.cpp SessionRunner.cpp
          SessionChecks.cpp SessionShrinker.cpp test_traffic_model.cpp
  LIBS kesvo_traffic_model kesvo_spectrum_oracle kesvo_qt_window Qt6::Test)
# The window's creation check loads the device library by name.
add_dependencies(random_session_tests KESVODLL)
# The model's own checks, and the sessions split by seed range into entries
# that CTest runs in parallel: 400 sessions of 500 actions (200000 actions,
# seeds 1 to 400) in all, in 8 parts of 50 sessions. The parts are costed
# high so that CTest starts them before the short suites.
add_test(NAME traffic_model_tests COMMAND random_session_tests --gtest_filter=TrafficModel.*
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(kesvo_random_sessions_per_part 50)
foreach(part RANGE 0 7)
  math(EXPR first_seed "${part} * ${kesvo_random_sessions_per_part} + 1")
  math(EXPR last_seed "${first_seed} + ${kesvo_random_sessions_per_part} - 1")
  set(entry random_sessions_${first_seed}_to_${last_seed})
  add_test(NAME ${entry} COMMAND random_session_tests --gtest_filter=RandomSessions.*
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${entry} PROPERTIES COST 100 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;KESVO_RANDOM_SEED=${first_seed};KESVO_RANDOM_SESSIONS=${kesvo_random_sessions_per_part};KESVO_RANDOM_SESSION_LENGTH=500")
endforeach()

# The real simulated module with faults injected through its calibration file.
kesvo_add_test(hostile_module_tests QT
  SOURCES test_hostile_module.cpp
  LIBS kesvo_qt_window Qt6::Test)
add_dependencies(hostile_module_tests KESVODLL)

# Continuous recording with the real simulated module: resident memory and
# allocations per cycle. Its own program: the allocation counter replaces the
# global operator new, and without sanitizers malloc as well.
kesvo_add_test(soak_tests QT SOURCES test_soak.cpp LIBS kesvo_qt_window kesvo_allocation_counter)
add_dependencies(soak_tests KESVODLL)
# One measurement over the whole run, so not split: started first.
set_tests_properties(soak_tests PROPERTIES COST 200)

# The fuzz targets' checks in CI: each target fed 20000 inputs by a seeded
# generator instead of libFuzzer, so they run under the sanitizers with the
# preset's compiler. The coverage-guided runs use the fuzz preset
# (fuzz/CMakeLists.txt).
foreach(target real_text integer_text calibration test_plan)
  add_executable(fuzz_smoke_${target}
    ${PROJECT_SOURCE_DIR}/fuzz/fuzz_${target}.cpp FuzzSmokeMain.cpp)
  target_include_directories(fuzz_smoke_${target} PRIVATE ${PROJECT_SOURCE_DIR})
endforeach()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 at -O1 with the sanitizers warns inside libstdc++'s <regex> (the
  # text targets' reference grammar) about std::function members it cannot
  # see initialised: a false positive in the system headers.
  target_compile_options(fuzz_smoke_real_text PRIVATE -Wno-maybe-uninitialized)
  target_compile_options(fuzz_smoke_integer_text PRIVATE -Wno-maybe-uninitialized)
endif()
target_link_libraries(fuzz_smoke_real_text PRIVATE kesvo_core)
target_link_libraries(fuzz_smoke_integer_text PRIVATE kesvo_core)
target_link_libraries(fuzz_smoke_calibration PRIVATE kesvo_module_model)
target_link_libraries(fuzz_smoke_test_plan PRIVATE kesvo_plan)
add_test(NAME fuzz_smoke_real_text COMMAND fuzz_smoke_real_text 20000)
add_test(NAME fuzz_smoke_integer_text COMMAND fuzz_smoke_integer_text 20000)
add_test(NAME fuzz_smoke_calibration
  COMMAND fuzz_smoke_calibration 20000 ${PROJECT_SOURCE_DIR}/fuzz/calibration.dict)
add_test(NAME fuzz_smoke_test_plan
  COMMAND fuzz_smoke_test_plan 20000 ${PROJECT_SOURCE_DIR}/fuzz/test_plan.dict)
