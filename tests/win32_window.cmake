# The Windows front end: the shared window behaviour tables through the
# Windows operator driver (real input to the real controls), and what only
# this front end has. Its windows need an X server under Wine: the test runs
# on an Xvfb of its own, with a Wine prefix of its own, as one CTest entry
# (each Wine start costs seconds).
add_library(kesvo_win32_operator STATIC Win32OperatorDriver.cpp)
target_include_directories(kesvo_win32_operator PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kesvo_win32_operator PUBLIC kesvo_test_support kesvo_win32_window GTest::gtest)
add_executable(win32_window_tests test_win32_window.cpp)
target_include_directories(win32_window_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(win32_window_tests PRIVATE ${kesvo_test_pch_options})
target_link_libraries(win32_window_tests PRIVATE kesvo_window_behaviour_tables kesvo_win32_operator
  kesvo_win32_resources version GTest::gtest_main GTest::gmock)
add_dependencies(win32_window_tests KESVODLL KesvoTest)
if(COMMAND kesvo_add_binary_check)
  kesvo_add_binary_check(win32_window_tests)
endif()
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME win32_window_tests
    COMMAND ${KESVO_WINDOW_EMULATOR} $<TARGET_FILE:win32_window_tests>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(win32_window_tests PROPERTIES RESOURCE_LOCK ${KESVO_WINDOW_EMULATOR_LOCK} COST 1000)
endif()

# The random operator sessions on the Windows front end: a short run here
# (64-bit: seeds 1 to 4, 100 actions each; 32-bit, under the 32-bit runner:
# seeds 1 and 2, 50 actions each); the long runs by hand (docs/testing.md).
add_executable(win32_random_session_tests test_random_sessions.cpp SessionActions.cpp
  SessionGenerator.cpp SessionRunner.cpp SessionChecks.cpp SessionShrinker.cpp)
target_include_directories(win32_random_session_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(win32_random_session_tests PRIVATE ${kesvo_test_pch_options})
target_link_libraries(win32_random_session_tests PRIVATE kesvo_traffic_model kesvo_spectrum_oracle
  kesvo_win32_operator kesvo_win32_resources GTest::gtest_main GTest::gmock)
add_dependencies(win32_random_session_tests KESVODLL)
if(COMMAND kesvo_add_binary_check)
  kesvo_add_binary_check(win32_random_session_tests)
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(kesvo_win32_sessions "KESVO_RANDOM_SEED=1;KESVO_RANDOM_SESSIONS=4;KESVO_RANDOM_SESSION_LENGTH=100")
else()
  set(kesvo_win32_sessions "KESVO_RANDOM_SEED=1;KESVO_RANDOM_SESSIONS=2;KESVO_RANDOM_SESSION_LENGTH=50")
endif()
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME win32_random_sessions
    COMMAND ${KESVO_WINDOW_EMULATOR} $<TARGET_FILE:win32_random_session_tests> --gtest_filter=RandomSessions.*
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  # Window programs share one Wine prefix, so they run one at a time; the
  # long ones start first.
  set_tests_properties(win32_random_sessions PROPERTIES
    ENVIRONMENT "${kesvo_win32_sessions}"
    RESOURCE_LOCK ${KESVO_WINDOW_EMULATOR_LOCK} COST 1000)
endif()

# The 32-bit build's entry points on the 4-byte aligned stack that Windows
# promises there: the spectrum and the main window's procedure.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  kesvo_add_test(stack_alignment_tests WINDOW
    SOURCES test_stack_alignment.cpp LIBS kesvo_win32_window)
endif()
