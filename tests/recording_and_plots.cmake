# A recording and its plots: the recording's device traffic, word count and
# stored samples, the time plot and the spectrum plot that draw it, and a
# recording cycle with its repaint that allocates nothing. "Record" and
# "Record Continuously" through the window are rows of the window behaviour
# tables.
kesvo_add_test(plots_tests QT
  SOURCES test_time_plot.cpp test_spectrum_plot.cpp test_recording.cpp
  LIBS kesvo_qt_window Qt6::Test)
if(TARGET KESVODLL)
  add_dependencies(plots_tests KESVODLL)
endif()

# Counting allocations replaces malloc, which the sanitizers replace too: this
# suite is built only without them.
if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  kesvo_add_test(plot_allocation_tests QT
    SOURCES test_plot_allocations.cpp
    LIBS kesvo_qt_window kesvo_allocation_counter)
  if(TARGET KESVODLL)
    add_dependencies(plot_allocation_tests KESVODLL)
  endif()
endif()
