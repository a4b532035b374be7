// Binds the simulated module library found beside the test binary into the
// device table for the life of the object; the previous table comes back
// afterwards.
#pragma once

#include <string>

#include "device/DeviceLibrary.h"

class SimulatedModuleBinding {
 public:
  SimulatedModuleBinding() : saved_(Device) { bound_ = BindDeviceLibrary(reason_); }
  ~SimulatedModuleBinding() { Device = saved_; }
  SimulatedModuleBinding(const SimulatedModuleBinding&) = delete;
  SimulatedModuleBinding& operator=(const SimulatedModuleBinding&) = delete;

  bool Bound() const { return bound_; }
  const std::string& Reason() const { return reason_; }

 private:
  DeviceTable saved_;
  bool bound_ = false;
  std::string reason_;
};
