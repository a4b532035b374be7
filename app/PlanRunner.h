// Running a test plan on the window: every step is done through the
// window's own controls and handlers, as an operator does it (the edits
// written, the boxes ticked, the microphone chosen, "Record" or the sweep),
// so the device sees exactly an operator's traffic, and each check reads the
// figure the window shows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "plan/PlanChecks.h"
#include "plan/PlanResults.h"
#include "plan/TestPlan.h"

class TAudioANC;

// What a front end follows of a run, and how it stops one. Every hook may be
// empty.
struct PlanRunHooks {
  // Before a step's settings are applied; stepIndex counts from 0.
  std::function<void(int stepIndex, int stepCount, const PlanStep& step)> stepStarting;
  // Each of a step's prompts in order, after stepStarting and before its
  // settings are applied: true when the operator confirms, false when the
  // operator cancels, which stops the run there (verdict Aborted, the step
  // not run). Empty: the prompts are passed over.
  std::function<bool(const std::string& text)> confirm;
  // After a step's checks: the outcome so far, and the index of the step's
  // first check in it.
  std::function<void(const PlanOutcome& soFar, size_t firstCheckOfStep)> stepFinished;
  // After a step's recordings, before its checks: the figures they measure
  // from (valid during the call only), for a report's pictures.
  std::function<void(int stepIndex, const StepFigures& figures)> stepMeasured;
  // Polled after every recording (each of a sweep's recordings too) and
  // between steps; true stops the run after the current recording with the
  // verdict Aborted. A front end may handle its pending input here.
  std::function<bool()> stopRequested;
};

// Runs the steps in order on the window (created and shown) for the unit. A
// step's settings stay in force for the following steps unless restated. A
// failed check stops the run only with "on fail: stop" (verdict Fail, after
// that step); a stop request ends it after the current recording (verdict
// Aborted, with the checks of the steps that ended, and those of the steps
// that did not in outcome.notRun). While it runs,
// window.PlanRunning() is true, so a recording without data opens no message
// box: its checks show "none" with the reason "no data". Whatever the
// verdict, the run ends with both latches cleared and the outputs silent
// (the last output push sends zeros). The device library's version text is
// read once, before the first step (one KV_DLLVer call, as "DLL Version"
// makes), into outcome.module.
PlanOutcome RunTestPlan(const TestPlan& plan, TAudioANC& window, std::string_view unit,
                        const PlanRunHooks& hooks = {});

// The calibration file the module is handed when the window is shown in
// `workDir` (what KV_Initialize receives: workDir and CalibrationFileSuffix).
std::string ModuleCalibrationPath(const std::string& workDir);

// "no calibration file PATH: the module would run uncalibrated".
std::string NoCalibrationText(const std::string& path);

// Gathers what traces a run, before anything reaches the module: the
// station (`station` when not empty, else the plan's "station:", else the
// computer's name), the software, the plan's fingerprint, the calibration
// file's fingerprint and a new run id; the module's version text comes from
// the run (outcome.module). A missing calibration file refuses the run with
// NoCalibrationText unless `uncalibrated`, which logs it as "none", and so
// does a path the module cannot be handed (NoDeviceDirectoryText); a file
// that cannot be read refuses it with the reason. False with the message.
bool PrepareRunTrace(const TestPlan& plan, const std::string& station,
                     const std::string& calibrationPath, bool uncalibrated, RunTrace& trace,
                     std::string& message);
