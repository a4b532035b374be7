# The multifrequency sweep through the real window: its device traffic, the
# store and channel it leaves, the table; the module case loads the simulated
# module.
kesvo_add_test(sweep_tests QT
  SOURCES test_sweep.cpp
  LIBS kesvo_qt_window Qt6::Test)
if(TARGET KESVODLL)
  add_dependencies(sweep_tests KESVODLL)
endif()
