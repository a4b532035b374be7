# Reliability: random operator sessions against an independent traffic model,
# a hostile module, a soak of continuous recording, and short runs of the
# fuzz targets' checks. Sizes for CI by default; the long runs are chosen by
# environment variables (README, "Testing").

kesvo_add_test(random_session_tests QT
  SOURCES test_random_sessions.cpp test_traffic_model.cpp TrafficModel.cpp
  LIBS kesvo_app_window Qt6::Test)

# The real simulated module with faults injected through its calibration file.
kesvo_add_test(hostile_module_tests QT
  SOURCES test_hostile_module.cpp
  LIBS kesvo_app_window Qt6::Test)
add_dependencies(hostile_module_tests KESVODLL)

# Continuous recording with the real simulated module: resident memory and
# allocations per cycle. Its own program: it replaces the global operator new,
# and without sanitizers it counts malloc as well.
if(CMAKE_CXX_FLAGS MATCHES "sanitize")
  kesvo_add_test(soak_tests QT SOURCES test_soak.cpp LIBS kesvo_app_window)
else()
  kesvo_add_test(soak_tests QT SOURCES test_soak.cpp AllocationCounter.cpp LIBS kesvo_app_window)
  target_compile_definitions(soak_tests PRIVATE KESVO_COUNT_MALLOC)
endif()
add_dependencies(soak_tests KESVODLL)
