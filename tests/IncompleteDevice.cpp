// A device library that lacks one of the seven operations (KV_GetIntArray),
// for the test that the program refuses to start with it.
#define KESVO_DEVICE_BUILDING
#include "device/KesvoDevice.h"

extern "C" {
KV_EXPORT int KV_Initialize(const unsigned char*) { return 0; }
KV_EXPORT int KV_Close(void) { return 0; }
KV_EXPORT const char* KV_DLLVer(void) { return "incomplete"; }
KV_EXPORT int KV_PutByteArray(const unsigned char*, int) { return 0; }
KV_EXPORT int KV_DSPFuncTx(int, int) { return 0; }
KV_EXPORT int KV_DSPFuncRx(int) { return 0; }
}
