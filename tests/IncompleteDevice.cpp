// A device library that lacks one of the operations (KV_GetIntArray), for
// the test that the program refuses to start with it. Every operation of the
// list is a stub that answers zero or null; KV_GetIntArray's stub is exported
// under another name, so the library has the code but not the name.
#define KESVO_DEVICE_BUILDING
#include "device/KesvoDevice.h"

#define KV_GetIntArray KV_GetIntArray_renamed

// The stubs ignore their arguments.
#pragma GCC diagnostic ignored "-Wunused-parameter"

extern "C" {
#define KV_STUB(name, result, parameters) \
  KV_EXPORT result KV_CALL name parameters { return {}; }
KV_DEVICE_FUNCTIONS(KV_STUB)
#undef KV_STUB
}
