/*
 * Free functions bound into the Device table log each call as text on the living FakeDevice and
 * answer from its scripted fields. They have no object parameter, so they reach it through the
 * static active pointer and may run only during its lifetime. The constructor sets that pointer
 * and fills the table; the destructor undoes both.
 */
#include "tests/FakeDevice.h"

#include <cassert>
#include <cstdio>

FakeDevice* FakeDevice::active = nullptr;

std::string HexBytes(const unsigned char* bytes, int count) {
  std::string text;
  char part[4];
  for (int i = 0; i < count; ++i) {
    std::snprintf(part, sizeof part, "%02X", bytes[i]);
    if (i) text += ' ';
    text += part;
  }
  return text;
}

namespace {
// The fake's operations, named as the list names them (KV_DEVICE_FUNCTIONS),
// so that the table is bound from the list.
namespace fake {

int KV_Initialize(const unsigned char* path) {
  FakeDevice& f = *FakeDevice::active;
  // The first byte holds the length, so 3,'a','b','c' logs "Initialize 3 abc"; no terminator is
  // needed.
  int length = path[0];
  f.initializePath.assign(reinterpret_cast<const char*>(path + 1), length);
  f.calls.push_back("Initialize " + std::to_string(length) + " " + f.initializePath);
  return 1;
}
int KV_Close() {
  FakeDevice::active->calls.push_back("Close");
  return 1;
}
const char* KV_DLLVer() {
  FakeDevice::active->calls.push_back("DLLVer");
  return FakeDevice::active->version;
}
int KV_PutByteArray(const unsigned char* bytes, int count) {
  FakeDevice::active->calls.push_back("Put " + HexBytes(bytes, count));
  return count;
}
int KV_DSPFuncTx(int function, int length) {
  FakeDevice::active->calls.push_back("Tx " + std::to_string(function) + " " +
                                      std::to_string(length));
  return 1;
}
int KV_DSPFuncRx(int function) {
  // Logged before rxResult runs, so the script already finds this call in the list.
  FakeDevice::active->calls.push_back("Rx " + std::to_string(function));
  return FakeDevice::active->rxResult(function);
}
int KV_GetIntArray(int32_t* words, int count) {
  FakeDevice& f = *FakeDevice::active;
  f.calls.push_back("Get " + std::to_string(count));
  for (int k = 0; k < count; ++k) {
    words[k] = k < static_cast<int>(f.words.size()) ? f.words[k] : 0;
  }
  return count;
}

}  // namespace fake
}  // namespace

FakeDevice::FakeDevice() : saved_(Device) {
  assert(active == nullptr);
  active = this;
// A name in the list without a function in fake fails to compile.
#define KV_BIND_FAKE(name, result, parameters) Device.name = fake::name;
  KV_DEVICE_FUNCTIONS(KV_BIND_FAKE)
#undef KV_BIND_FAKE
}

FakeDevice::~FakeDevice() {
  // Restored first, so Device never leads here with active null.
  Device = saved_;
  active = nullptr;
}
