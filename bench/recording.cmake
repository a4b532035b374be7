# Speed of one recording cycle and of one repaint, drawn into the canvas,
# with drawing the bars through QPainter as the yardstick.
if(KESVO_BUILD_APP)
  kesvo_add_module_bench(recording_bench ${CMAKE_CURRENT_SOURCE_DIR}/recording_bench.cpp
    kesvo_qt_window kesvo_testing kesvo_allocation_counter)
endif()
