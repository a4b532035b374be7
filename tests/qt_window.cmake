# The window behaviour tables, shared with the Windows front end's tests,
# through the Qt operator driver.
kesvo_add_test(window_behaviour_tests QT
  SOURCES test_window_behaviour.cpp
  LIBS kesvo_qt_window Qt6::Test)
add_dependencies(window_behaviour_tests KESVODLL)

kesvo_add_test(window_tests QT
  SOURCES test_window_connection.cpp test_window_toolkit.cpp test_window_zoom.cpp test_canvas.cpp
          test_window_layout.cpp
  LIBS kesvo_qt_window Qt6::Test)

# A device library lacking one operation, which the program must refuse.
add_library(incomplete_device SHARED IncompleteDevice.cpp)
target_include_directories(incomplete_device PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(incomplete_device PRIVATE -fvisibility=hidden)
set_target_properties(incomplete_device PROPERTIES
  OUTPUT_NAME KESVODLL
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/incomplete)

add_dependencies(window_tests KesvoTest incomplete_device)
if(TARGET KESVODLL)
  add_dependencies(window_tests KESVODLL)
endif()
