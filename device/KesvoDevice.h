// The seven operations of the module's device library, as this program calls
// them. Every int is a signed 32-bit integer; all use the C calling convention.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define KV_CALL __cdecl
#if defined(KESVO_DEVICE_BUILDING)
#define KV_EXPORT __declspec(dllexport)
#else
#define KV_EXPORT __declspec(dllimport)
#endif
#else
#define KV_CALL
#define KV_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Function codes understood by the module.
enum KV_Function {
  KV_FUNC_OUTPUT_AMPLITUDES = 101, // payload: two IEEE 754 singles, little-endian
  KV_FUNC_FREQUENCY_CH1 = 111,     // payload: 32-bit frequency in Hz, little-endian
  KV_FUNC_FREQUENCY_CH2 = 112,
  KV_FUNC_RECORD_MIC1 = 201,       // no payload; result: a block of 32-bit words
  KV_FUNC_RECORD_MIC2 = 202
};

typedef int(KV_CALL* KV_Initialize_fn)(const unsigned char* lengthPrefixedPath);
typedef int(KV_CALL* KV_Close_fn)(void);
typedef const char*(KV_CALL* KV_DLLVer_fn)(void);
typedef int(KV_CALL* KV_PutByteArray_fn)(const unsigned char* bytes, int count);
typedef int(KV_CALL* KV_DSPFuncTx_fn)(int function, int payloadLength);
typedef int(KV_CALL* KV_DSPFuncRx_fn)(int function);
typedef int(KV_CALL* KV_GetIntArray_fn)(int32_t* words, int count);

#if defined(KESVO_DEVICE_BUILDING)
// Declarations for a library that implements the operations.
KV_EXPORT int KV_CALL KV_Initialize(const unsigned char* lengthPrefixedPath);
KV_EXPORT int KV_CALL KV_Close(void);
KV_EXPORT const char* KV_CALL KV_DLLVer(void);
KV_EXPORT int KV_CALL KV_PutByteArray(const unsigned char* bytes, int count);
KV_EXPORT int KV_CALL KV_DSPFuncTx(int function, int payloadLength);
KV_EXPORT int KV_CALL KV_DSPFuncRx(int function);
KV_EXPORT int KV_CALL KV_GetIntArray(int32_t* words, int count);
#endif

#ifdef __cplusplus
}
#endif
