// A device library for tests: bound into the program's device table, it
// records every call with its bytes and answers with scripted results.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/DeviceLibrary.h"

class FakeDevice {
 public:
  // Binds this fake into Device; the previous table comes back on destruction.
  // Only one FakeDevice may exist at a time.
  FakeDevice();
  ~FakeDevice();
  FakeDevice(const FakeDevice&) = delete;
  FakeDevice& operator=(const FakeDevice&) = delete;

  // Every call in order, one line each:
  //   "Initialize <length> <path>"  "Close"  "DLLVer"
  //   "Put <hex bytes>"  "Tx <function> <length>"  "Rx <function>"  "Get <count>"
  std::vector<std::string> calls;

  // Result of KV_DSPFuncRx for a function code (default: 0 bytes).
  std::function<int(int function)> rxResult = [](int) { return 0; };
  // Words handed out by KV_GetIntArray, word k of every fetch from words[k]
  // (0 beyond the vector).
  std::vector<int32_t> words;
  // Result of KV_DLLVer.
  const char* version = "FakeDevice 1.0";
  // Bytes of the last KV_Initialize path (without the length byte).
  std::string initializePath;

  void Clear() { calls.clear(); }

  // The active fake (for the bound C functions).
  static FakeDevice* active;

 private:
  DeviceTable saved_;
};

// Hex text of bytes as "00 00 80 3F".
std::string HexBytes(const unsigned char* bytes, int count);
