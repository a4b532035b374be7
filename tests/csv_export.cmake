# The result tables as CSV: their bytes in any locale, a failed save, and
# "Save Table..." through the real window with the file dialog replaced.
kesvo_add_test(csv_export_tests QT
  SOURCES test_csv_export.cpp
  LIBS kesvo_qt_window Qt6::Test)
# The window's creation check loads the device library by name.
if(TARGET KESVODLL)
  add_dependencies(csv_export_tests KESVODLL)
endif()
