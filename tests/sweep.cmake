# The multifrequency sweep and saving the result tables as CSV, through the
# real window; the module case loads the simulated module.
kesvo_add_test(sweep_tests QT
  SOURCES test_sweep.cpp test_csv_export.cpp
  LIBS kesvo_qt_window Qt6::Test)
if(TARGET KESVODLL)
  add_dependencies(sweep_tests KESVODLL)
endif()
