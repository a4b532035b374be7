# The Qt front end: the window behaviour tables, shared with the Windows
# front end's tests, through the Qt operator driver.
kesvo_add_test(window_behaviour_tests QT
  LIBS kesvo_window_behaviour_tables kesvo_qt_window Qt6::Test)
add_dependencies(window_behaviour_tests KESVODLL)

kesvo_add_test(window_tests QT
  SOURCES test_window_connection.cpp test_window_toolkit.cpp test_canvas.cpp
          test_window_layout.cpp
  LIBS kesvo_qt_window Qt6::Test)

# The window on the Qt front end, and the program refusing a device library
# that lacks an operation.
add_dependencies(window_tests KesvoTest incomplete_device)
if(TARGET KESVODLL)
  add_dependencies(window_tests KESVODLL)
endif()
