// The operations of the module's device library, as this program calls them
// (KV_DEVICE_FUNCTIONS below). Every int is a signed 32-bit integer; all use
// the C calling convention.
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

// The operations, each as X(name, return type, (parameters)), in the order
// of the device table. Every declaration, pointer type, table member and
// binding of an operation in this program is made from this one list.
#define KV_DEVICE_FUNCTIONS(X)                                      \
  X(KV_Initialize, int, (const unsigned char* lengthPrefixedPath)) \
  X(KV_Close, int, (void))                                          \
  X(KV_DLLVer, const char*, (void))                                 \
  X(KV_PutByteArray, int, (const unsigned char* bytes, int count))  \
  X(KV_DSPFuncTx, int, (int function, int payloadLength))           \
  X(KV_DSPFuncRx, int, (int function))                              \
  X(KV_GetIntArray, int, (int32_t* words, int count))

// A pointer type per operation: KV_Initialize_fn, KV_Close_fn, ...
#define KV_DECLARE_POINTER_TYPE(name, result, parameters) \
  typedef result(KV_CALL* name##_fn) parameters;
KV_DEVICE_FUNCTIONS(KV_DECLARE_POINTER_TYPE)
#undef KV_DECLARE_POINTER_TYPE

#if defined(KESVO_DEVICE_BUILDING)
// Declarations for a library that implements the operations.
#define KV_DECLARE_EXPORT(name, result, parameters) KV_EXPORT result KV_CALL name parameters;
KV_DEVICE_FUNCTIONS(KV_DECLARE_EXPORT)
#undef KV_DECLARE_EXPORT
#endif

#ifdef __cplusplus
}
#endif
