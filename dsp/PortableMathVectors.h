// dsp/PortableMath.h's log and exp on vectors of eight doubles (GCC/Clang
// vector extensions), operation for operation the scalar functions' paths for
// ordinary arguments, so each lane gives the scalar function's bits. Every
// function here has internal linkage: each file that includes this header
// gets its own copy, compiled for that file's instruction set (the spectrum
// kernels are compiled once per instruction set and must never share code).
#pragma once

#include <cstdint>

#include "dsp/PortableMath.h"

#define PORTABLE_VECTOR_INLINE inline __attribute__((always_inline))

namespace {

typedef double V8 __attribute__((vector_size(64)));
typedef uint64_t U8 __attribute__((vector_size(64)));
typedef int64_t I8 __attribute__((vector_size(64)));

// 1.5 · 2^52: adding it to a double of magnitude below 2^51 rounds it to an
// integer, held in the low bits of the sum's bit pattern. Conversions between
// integers and doubles go through it: they are exact for the small integers
// used here (exponents), and SSE2 and AVX2 convert no 64-bit integers.
constexpr double kIntegerMagic = 6755399441055744.0;
constexpr uint64_t kIntegerMagicBits = 0x4338000000000000;

PORTABLE_VECTOR_INLINE V8 ToDouble(I8 k) { return (V8)((U8)k + kIntegerMagicBits) - kIntegerMagic; }

// The integer nearest x (ties to even), for |x| < 2^51, as a double.
PORTABLE_VECTOR_INLINE V8 RoundToInteger(V8 x) { return (x + kIntegerMagic) - kIntegerMagic; }

// An integer-valued double (|k| < 2^51) as an integer.
PORTABLE_VECTOR_INLINE I8 ToInteger(V8 k) { return (I8)((U8)(k + kIntegerMagic) - kIntegerMagicBits); }
// Lane by lane: mask ? a : b (mask lanes all ones or all zeros).
PORTABLE_VECTOR_INLINE V8 Select(I8 mask, V8 a, V8 b) { return (V8)(((U8)a & (U8)mask) | ((U8)b & ~(U8)mask)); }

PORTABLE_VECTOR_INLINE void FastTwoSum(V8 a, V8 b, V8& sum, V8& error) {
  sum = a + b;
  error = b - (sum - a);
}

// PortableLog's normal path (dsp/PortableMath.h) on eight positive, finite,
// normal lanes, operation for operation.
PORTABLE_VECTOR_INLINE V8 LogOfNormal(V8 x) {
  using namespace portable_math_detail;
  const U8 bits = (U8)x;
  const U8 fromOffset = bits - 0x3fe6a09e00000000;
  const I8 k = (I8)fromOffset >> 52;
  const U8 index = (fromOffset >> 45) & 127;
  V8 invc, logcHi, logcLo;
    for (int l = 0; l < 8; ++l) {
    const LogTableEntry& entry = kLogTable[index[l]];
    invc[l] = entry.invc;
    logcHi[l] = entry.logcHi;
    logcLo[l] = entry.logcLo;
  }
  const V8 m = (V8)(bits - ((U8)k << 52));
  const U8 lowBits = U8{} + 0x1fffff;
  const V8 mHigh = (V8)((U8)m & ~lowBits);
  const V8 mLow = m - mHigh;
  const V8 d = mHigh * invc - 1;
  const V8 f = mLow * invc;
  const V8 r = d + f;
  const V8 bPart = r - d;
  const V8 rError = (d - (r - bPart)) + (f - bPart);
  const V8 r2 = r * r;
  const V8 r4 = r2 * r2;
  const V8 series = r2 * ((-0.5 + r * (1.0 / 3)) + r2 * (-0.25 + r * 0.2) + r4 * (-1.0 / 6 + r * (1.0 / 7)));
  const V8 dk = ToDouble(k);
  V8 high, error1, sum, error2;
  FastTwoSum(dk * kLn2Hi, logcHi, high, error1);
  FastTwoSum(high, r, sum, error2);
  const V8 low = error1 + error2 + dk * kLn2Lo + logcLo + rError + series;
  return sum + low;
}

// PortableExp's path for |x| <= 700 (no overflow, no result below the
// normal range) on eight lanes.
PORTABLE_VECTOR_INLINE V8 ExpOfModerate(V8 x) {
  using namespace portable_math_detail;
  constexpr double kP1 = 1.66666666666666019037e-01, kP2 = -2.77777777770155933842e-03,
                   kP3 = 6.61375632143793436117e-05, kP4 = -1.65339022054652515390e-06,
                   kP5 = 4.13813679705723846039e-08;
  const V8 half = (V8)(((U8)x & (U8{} + 0x8000000000000000)) | (U8)(V8{} + 0.5));  // ±0.5, x's sign
  // k = kInvLn2·x ± 0.5 truncated toward 0 (as static_cast<int>): the
  // nearest integer, one step back toward 0 where that lies beyond it.
  const V8 u = kInvLn2 * x + half;
  const V8 nearest = RoundToInteger(u);
  const V8 absU = (V8)((U8)u & (U8{} + 0x7fffffffffffffff));
  const V8 absNearest = (V8)((U8)nearest & (U8{} + 0x7fffffffffffffff));
  const V8 step = (V8)((U8)(V8{} + 1.0) | ((U8)u & (U8{} + 0x8000000000000000)));  // ±1, u's sign
  const V8 dk = Select((I8)(absNearest > absU), nearest - step, nearest);
  const I8 k = ToInteger(dk);
  const V8 hi = x - dk * kLn2Hi;
  const V8 lo = dk * kLn2Lo;
  const V8 r = hi - lo;
  const V8 t = r * r;
  const V8 c = r - t * (kP1 + t * (kP2 + t * (kP3 + t * (kP4 + t * kP5))));
  const V8 y = 1 - ((lo - (r * c) / (2 - c)) - hi);
  return y * (V8)((U8)(k + 1023) << 52);
}

}  // namespace
