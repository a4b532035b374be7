# Listing the FFT table into the result panel.
if(KESVO_BUILD_APP)
  kesvo_add_module_bench(tables_bench ${CMAKE_CURRENT_SOURCE_DIR}/tables_bench.cpp kesvo_qt_window kesvo_testing)
endif()
