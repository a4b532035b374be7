// The bound table of the device library's operations and how it is bound.
#pragma once

#include <string>

#include "device/KesvoDevice.h"

// The operations as the program calls them, one member per entry of
// KV_DEVICE_FUNCTIONS, named as the operation. Every entry is non-null once
// BindDeviceLibrary has succeeded (or a test has bound its own table).
struct DeviceTable {
#define KV_TABLE_MEMBER(name, result, parameters) name##_fn name = nullptr;
  KV_DEVICE_FUNCTIONS(KV_TABLE_MEMBER)
#undef KV_TABLE_MEMBER

  bool Complete() const;
};

// The one table the program calls through.
extern DeviceTable Device;

// The names of the operations, in the order of KV_DEVICE_FUNCTIONS.
inline constexpr const char* kDeviceFunctionNames[] = {
#define KV_FUNCTION_NAME(name, result, parameters) #name,
    KV_DEVICE_FUNCTIONS(KV_FUNCTION_NAME)
#undef KV_FUNCTION_NAME
};

// Fills every entry of `table` with the address that `lookup(name)` returns
// for the operation's name (a void* or null). Returns null when all were
// found, otherwise the name of the first one missing; entries from that one
// on are then left as they were.
template <typename Lookup>
const char* BindDeviceTable(DeviceTable& table, Lookup&& lookup) {
#define KV_BIND_ENTRY(name, result, parameters)        \
  if (void* address = lookup(#name)) {                 \
    table.name = reinterpret_cast<name##_fn>(address); \
  } else {                                             \
    return #name;                                      \
  }
  KV_DEVICE_FUNCTIONS(KV_BIND_ENTRY)
#undef KV_BIND_ENTRY
  return nullptr;
}

// File name of the device library, searched for by plain name so that the
// system search decides which library is used.
const char* DeviceLibraryFileName();

// Opens the device library by plain name and binds all its operations into
// Device. On failure Device is left unchanged, and `reason` receives the
// loader's explanation.
bool BindDeviceLibrary(std::string& reason);

// Loads the device library by name and returns its handle, or null when it
// cannot be loaded; the window's creation check uses it. The handle is never
// released.
void* LoadDeviceLibraryHandle();
