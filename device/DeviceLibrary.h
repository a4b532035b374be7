// The bound table of the device library's seven operations and how it is bound.
#pragma once

#include <string>

#include "device/KesvoDevice.h"

// The operations as the program calls them. Every entry is non-null once
// BindDeviceLibrary has succeeded (or a test has bound its own table).
struct DeviceTable {
  KV_Initialize_fn KV_Initialize = nullptr;
  KV_Close_fn KV_Close = nullptr;
  KV_DLLVer_fn KV_DLLVer = nullptr;
  KV_PutByteArray_fn KV_PutByteArray = nullptr;
  KV_DSPFuncTx_fn KV_DSPFuncTx = nullptr;
  KV_DSPFuncRx_fn KV_DSPFuncRx = nullptr;
  KV_GetIntArray_fn KV_GetIntArray = nullptr;

  bool Complete() const;
};

// The one table the program calls through.
extern DeviceTable Device;

// File name of the device library, searched for by plain name so that the
// system search decides which library is used.
const char* DeviceLibraryFileName();

// Opens the device library by plain name and binds all seven operations into
// Device. On failure Device is left unchanged, and `reason` receives the
// loader's explanation.
bool BindDeviceLibrary(std::string& reason);

// Loads the device library by name and returns its handle, or null when it
// cannot be loaded; the window's creation check uses it. The handle is never
// released.
void* LoadDeviceLibraryHandle();
