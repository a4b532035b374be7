#include <windows.h>
// windows.h first: ntsecapi.h needs its types. RtlGenRandom (advapi32's
// SystemFunction036) is the system's generator on every Windows the release
// runs on, and advapi32 is linked by default.
#include <ntsecapi.h>

#include <cstdint>

#include "core/SystemRandom.h"

bool SystemRandomBytes(void* data, size_t size) {
  uint8_t* out = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ULONG take = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
    if (!RtlGenRandom(out, take)) return false;
    out += take;
    size -= take;
  }
  return true;
}
