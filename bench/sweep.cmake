# Duration of one multifrequency sweep through the window on the simulated
# module, with and without the module's waits.
if(KESVO_BUILD_APP)
  kesvo_add_module_bench(sweep_bench ${CMAKE_CURRENT_SOURCE_DIR}/sweep_bench.cpp kesvo_qt_window kesvo_testing)
endif()
