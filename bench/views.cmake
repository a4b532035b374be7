# Speed of one recording cycle and of one repaint, drawn into the canvas,
# with drawing the bars through QPainter as the yardstick.
if(KESVO_BUILD_APP)
  add_executable(recording_bench ${CMAKE_CURRENT_SOURCE_DIR}/recording_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/AllocationCounter.cpp)
  target_include_directories(recording_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(recording_bench PRIVATE kesvo_views kesvo_core benchmark::benchmark)
  # The simulated module is found beside the program, as the program finds it.
  set_target_properties(recording_bench PROPERTIES BUILD_RPATH "$ORIGIN")
  target_link_options(recording_bench PRIVATE "-Wl,--enable-new-dtags")
  if(TARGET KESVODLL)
    add_dependencies(recording_bench KESVODLL)
  endif()
endif()
