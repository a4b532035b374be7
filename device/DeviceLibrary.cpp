/*
 * Loads the device library with the platform's loader and looks up its operations by name.
 * BindDeviceLibrary fills a local table and copies it into the shared Device only once every name
 * was found, so a failed binding leaves no half-filled table behind. Both platform branches supply
 * the same helpers for opening, symbol lookup and the loader's last error.
 */
#include "device/DeviceLibrary.h"

#if defined(_WIN32)
#include <windows.h>

#include "device/SystemErrorWin32.h"
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

DeviceTable Device;

bool DeviceTable::Complete() const {
#define KV_ENTRY_BOUND(name, result, parameters) && name != nullptr
  // Expands to true && KV_Initialize != nullptr && KV_Close != nullptr and so on, so an operation
  // added to the list is checked without a change here.
  return true KV_DEVICE_FUNCTIONS(KV_ENTRY_BOUND);
#undef KV_ENTRY_BOUND
}

const char* DeviceLibraryFileName() {
#if defined(_WIN32)
  return "KESVODLL.dll";
#else
  return "libKESVODLL.so";
#endif
}

namespace {

#if defined(_WIN32)
std::string LastLoaderError() { return LastSystemErrorText(); }
void* OpenLibrary() { return reinterpret_cast<void*>(LoadLibraryA(DeviceLibraryFileName())); }
void* Symbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
#else
#if defined(KESVO_SANITIZER_LOADER_FALLBACK)
// The reason of the plain-name load when the fallback failed as well.
std::string fallbackError;
#endif
std::string LastLoaderError() {
#if defined(KESVO_SANITIZER_LOADER_FALLBACK)
  if (!fallbackError.empty()) {
    std::string reason;
    reason.swap(fallbackError);
    return reason;
  }
#endif
  // dlerror clears its message on returning it, so a second call in a row gives null.
  const char* text = dlerror();
  return text ? text : "unknown loader error";
}
void* OpenLibrary() {
  void* handle = dlopen(DeviceLibraryFileName(), RTLD_NOW | RTLD_LOCAL);
#if defined(KESVO_SANITIZER_LOADER_FALLBACK)
  // AddressSanitizer intercepts dlopen, and the loader then searches the
  // sanitizer runtime's paths instead of the program's RUNPATH ($ORIGIN). In
  // sanitizer builds only, look beside the program as the RUNPATH would.
  if (!handle) {
    // Read before the second dlopen, which would replace the loader's message.
    std::string firstError = LastLoaderError();
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
      std::string path(self, static_cast<size_t>(length));
      path = path.substr(0, path.rfind('/') + 1) + DeviceLibraryFileName();
      handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) fallbackError = firstError;
  }
#endif
  return handle;
}
void* Symbol(void* handle, const char* name) {
  // Drops any older error, so that a dlerror after a failed lookup speaks of this name.
  dlerror();
  return dlsym(handle, name);
}
#endif

}  // namespace

bool BindDeviceLibrary(std::string& reason) {
  void* handle = OpenLibrary();
  if (!handle) {
    reason = LastLoaderError();
    return false;
  }
  DeviceTable table;
  const char* missing =
      BindDeviceTable(table, [handle](const char* name) { return Symbol(handle, name); });
  if (missing) {
    reason = std::string("symbol ") + missing + " not found in " + DeviceLibraryFileName() + ": " +
             LastLoaderError();
    return false;
  }
  Device = table;
  return true;
}

void* LoadDeviceLibraryHandle() { return OpenLibrary(); }
