/*
 * Brings State, the edits and the device library to a common starting point when the window shows,
 * and winds them down in turn when it closes. Both sequences reach the window through
 * State.AudioANC, which must be set beforehand.
 */
#include "app/WindowSequences.h"

#include "app/Controls.h"
#include "app/SettingsCaptions.h"
#include "core/DeviceConnection.h"
#include "core/MeasurementState.h"
#include "core/Platform.h"
#include "device/DeviceLibrary.h"

void RunShowSequence() {
  MeasurementState& s = State;
  SetConverterConstants(s);

  s.WorkDir = CurrentPlatform().CurrentDirectory();

  s.SweepResultCount = 0;
  s.SpectrumZoom = 1;
  s.TimeZoom = 1;
  s.Sensitivity = 5.0;
  s.Updating = false;

  // WorkDir is UTF-8 (shown, and the calibration file read from it); the
  // library takes the directory in its own narrow text.
  std::string deviceDirectory;
  // A failed conversion only shows a message; the sequence still goes on to KV_Initialize.
  if (!DeviceDirectoryText(s.WorkDir, deviceDirectory)) {
    CurrentPlatform().ShowMessage(NoDeviceDirectoryText(s.WorkDir + CalibrationFileSuffix()));
  }
  auto path = CalibrationPathArgument(deviceDirectory);
  Device.KV_Initialize(path.data());

  s.Updating = true;
  // These values and the edit texts below must agree, for example 1000.0 with "1000".
  s.Freq1 = 1000.0;
  s.Freq2 = 1000.0;
  s.Level1 = 0;
  s.Level2 = 0;
  WindowControls& window = *s.AudioANC;
  window.SetText(Control::Edit2, "0");
  window.SetText(Control::Edit4, "0");
  window.SetText(Control::Edit1, "1000");
  window.SetText(Control::Edit3, "1000");
  UpdateSettingsCaptions();
  s.Updating = false;

  CurrentPlatform().Sleep(kStartupWaitMs);
  SendOutputState();
}

void RunCloseSequence() {
  WindowControls& window = *State.AudioANC;
  window.SetChecked(Control::CheckBox1, false);
  window.SetChecked(Control::CheckBox2, false);
  CurrentPlatform().Sleep(kCloseWaitMs);
  // Stopped first, so that no tick arrives once the library is closed.
  window.StopTimer();
  Device.KV_Close();
}
