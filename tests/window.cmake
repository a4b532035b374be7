# The window without a toolkit, so on every platform: the window with a
# recording front end.
kesvo_add_test(window_layer_tests SOURCES test_window_layer.cpp LIBS kesvo_window)
# The window behaviour tables, shared with the Qt and Windows front ends'
# tests, on the toolkit-free window through the headless operator driver.
kesvo_add_test(headless_window_behaviour_tests
  LIBS kesvo_window_behaviour_tables kesvo_headless_operator kesvo_window)
if(TARGET KESVODLL)
  # The window's creation check and the module recordings load the
  # simulated module beside the test program.
  add_dependencies(headless_window_behaviour_tests KESVODLL)
endif()
