kesvo_add_test(window_tests QT
  SOURCES test_window_connection.cpp test_window_toolkit.cpp test_window_zoom.cpp test_canvas.cpp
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

# Zoom arithmetic and table lines, without a window.
kesvo_add_test(views_tests SOURCES test_zoom_tables.cpp LIBS kesvo_views)
