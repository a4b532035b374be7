// Running a test plan on the window: every step is done through the
// window's own controls and handlers, as an operator does it (the edits
// written, the boxes ticked, the microphone chosen, "Record" or the sweep),
// so the device sees exactly an operator's traffic, and each check reads the
// figure the window shows.
#pragma once

#include "plan/PlanResults.h"
#include "plan/TestPlan.h"

class TAudioANC;

// Runs the steps in order on the window (created and shown). A step's
// settings stay in force for the following steps unless restated. A failed
// check does not stop the plan.
PlanOutcome RunTestPlan(const TestPlan& plan, TAudioANC& window);

