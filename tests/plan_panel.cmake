# The result panel's lines after a plan run: order, columns and wrapping, as
# plain values (no window).
kesvo_add_test(plan_panel_tests
  SOURCES test_plan_panel.cpp
  LIBS kesvo_plan)
