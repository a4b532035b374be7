# Duration of one multifrequency sweep through the window on the simulated
# module, with and without the module's waits.
if(KESVO_BUILD_APP)
  add_executable(sweep_bench ${PROJECT_SOURCE_DIR}/bench/sweep_bench.cpp)
  target_include_directories(sweep_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(sweep_bench PRIVATE kesvo_app_window benchmark::benchmark)
  set_target_properties(sweep_bench PROPERTIES BUILD_RPATH "$ORIGIN")
  target_link_options(sweep_bench PRIVATE "-Wl,--enable-new-dtags")
  if(TARGET KESVODLL)
    add_dependencies(sweep_bench KESVODLL)
  endif()
endif()
