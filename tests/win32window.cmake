# The Windows front end driven by window messages. Its windows need an X
# server under Wine: the test runs on an Xvfb of its own, with a Wine prefix
# of its own, as one CTest entry (each Wine start costs seconds).
add_executable(win32_window_tests test_win32_window.cpp)
target_include_directories(win32_window_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(win32_window_tests PRIVATE kesvo_test_support kesvo_win32_window
  GTest::gtest_main GTest::gmock)
add_dependencies(win32_window_tests KESVODLL)
if(COMMAND kesvo_add_binary_check)
  kesvo_add_binary_check(win32_window_tests)
endif()
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME win32_window_tests
    COMMAND ${KESVO_WINDOW_EMULATOR} $<TARGET_FILE:win32_window_tests>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(win32_window_tests PROPERTIES RESOURCE_LOCK ${KESVO_WINDOW_EMULATOR_LOCK} COST 1000)
endif()
