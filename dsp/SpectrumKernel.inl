// The spectrum passes written once on 8-lane vectors of doubles (GCC/Clang
// vector extensions). Each dsp/SpectrumKernel*.cpp includes this file and is
// compiled for one instruction set; everything here has internal linkage so
// the copies never mix. No standard-library inline code is used, for the same
// reason, nor the inline functions of dsp/PortableMath.h: the level pass uses
// their vector forms (dsp/PortableMathVectors.h), which have internal linkage.
//
// The transform is the radix-2 decimation-in-time recurrence pipeline: every
// butterfly computes, per element and in this order,
//   T.re = B.re·U.re - B.im·U.im,   T.im = B.re·U.im + B.im·U.re,
//   B = A - T,   A = A + T,
// with the running twiddle U of its stage taken from U = U·W, so the results
// equal those of the plain nested loops bit for bit (the build forbids fused
// multiply-add contraction). Only the order in which independent butterflies
// run differs:
//   - the twiddles of all 13 stages are run through their recurrences on every
//     call into a scratch array, a few steps at a time between the butterflies
//     of earlier stages, so that the long serial chains partly overlap with
//     them;
//   - the bit reversal is fused with stages 1 to 3: eight vectors loaded from
//     rows 1024 apart hold, lane by lane, eight whole 8-point groups of the
//     reversed order, so stages 1 to 3 run across vectors; an 8 × 8 transpose
//     then puts each group back in place;
//   - stages 4 to 11 run two at a time (radix-4 style, the same butterflies)
//     inside 2048-element blocks that stay in the level-1 cache, and stages 12
//     and 13 in one last pass.
#include <cstdint>
#include <numbers>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "dsp/PortableMathVectors.h"
#include "dsp/Spectrum.h"
#include "dsp/SpectrumKernels.h"

namespace {

#define KESVO_INLINE inline __attribute__((always_inline))
// The loops over the eight vectors of a group are unrolled completely so the
// vectors stay in registers.
#define KESVO_UNROLL _Pragma("GCC unroll 8")

typedef double V8 __attribute__((vector_size(64)));

constexpr int kPoints = 8192;

KESVO_INLINE V8 Load(const double* p) {
  V8 v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

KESVO_INLINE void Store(double* p, V8 v) { __builtin_memcpy(p, &v, sizeof v); }

KESVO_INLINE V8 Splat(double x) { return V8{x, x, x, x, x, x, x, x}; }

KESVO_INLINE V8 Sqrt(V8 x) {
#if defined(__AVX512F__)
  // The masked form with every lane set: the plain one trips a false
  // "uninitialized" warning in GCC 12's header.
  return (V8)_mm512_mask_sqrt_pd((__m512d)x, static_cast<__mmask8>(0xFF), (__m512d)x);
#elif defined(__AVX__)
  double lanes[8];
  __builtin_memcpy(lanes, &x, sizeof x);
  _mm256_storeu_pd(lanes, _mm256_sqrt_pd(_mm256_loadu_pd(lanes)));
  _mm256_storeu_pd(lanes + 4, _mm256_sqrt_pd(_mm256_loadu_pd(lanes + 4)));
  return Load(lanes);
#elif defined(__SSE2__)
  double lanes[8];
  __builtin_memcpy(lanes, &x, sizeof x);
  for (int i = 0; i < 8; i += 2) _mm_storeu_pd(lanes + i, _mm_sqrt_pd(_mm_loadu_pd(lanes + i)));
  return Load(lanes);
#else
  for (int i = 0; i < 8; ++i) x[i] = __builtin_sqrt(x[i]);
  return x;
#endif
}

// One radix-2 butterfly on eight lanes: T = B·U, B = A - T, A = A + T.
KESVO_INLINE void Butterfly(V8& ar, V8& ai, V8& br, V8& bi, V8 ur, V8 ui) {
  V8 tr = br * ur - bi * ui;
  V8 ti = br * ui + bi * ur;
  br = ar - tr;
  bi = ai - ti;
  ar = ar + tr;
  ai = ai + ti;
}

#define KESVO_SHUFFLE(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)

// Rows r[0..7] become columns: afterwards r[t][k] is the former r[k][t].
KESVO_INLINE void Transpose8(V8* r) {
  V8 a0 = KESVO_SHUFFLE(r[0], r[1], 0, 8, 2, 10, 4, 12, 6, 14);
  V8 b0 = KESVO_SHUFFLE(r[0], r[1], 1, 9, 3, 11, 5, 13, 7, 15);
  V8 a2 = KESVO_SHUFFLE(r[2], r[3], 0, 8, 2, 10, 4, 12, 6, 14);
  V8 b2 = KESVO_SHUFFLE(r[2], r[3], 1, 9, 3, 11, 5, 13, 7, 15);
  V8 a4 = KESVO_SHUFFLE(r[4], r[5], 0, 8, 2, 10, 4, 12, 6, 14);
  V8 b4 = KESVO_SHUFFLE(r[4], r[5], 1, 9, 3, 11, 5, 13, 7, 15);
  V8 a6 = KESVO_SHUFFLE(r[6], r[7], 0, 8, 2, 10, 4, 12, 6, 14);
  V8 b6 = KESVO_SHUFFLE(r[6], r[7], 1, 9, 3, 11, 5, 13, 7, 15);
  // Columns 0/4, 2/6, 1/5 and 3/7 of rows 0 to 3, then of rows 4 to 7.
  V8 c0 = KESVO_SHUFFLE(a0, a2, 0, 1, 8, 9, 4, 5, 12, 13);
  V8 c2 = KESVO_SHUFFLE(a0, a2, 2, 3, 10, 11, 6, 7, 14, 15);
  V8 c1 = KESVO_SHUFFLE(b0, b2, 0, 1, 8, 9, 4, 5, 12, 13);
  V8 c3 = KESVO_SHUFFLE(b0, b2, 2, 3, 10, 11, 6, 7, 14, 15);
  V8 d0 = KESVO_SHUFFLE(a4, a6, 0, 1, 8, 9, 4, 5, 12, 13);
  V8 d2 = KESVO_SHUFFLE(a4, a6, 2, 3, 10, 11, 6, 7, 14, 15);
  V8 d1 = KESVO_SHUFFLE(b4, b6, 0, 1, 8, 9, 4, 5, 12, 13);
  V8 d3 = KESVO_SHUFFLE(b4, b6, 2, 3, 10, 11, 6, 7, 14, 15);
  r[0] = KESVO_SHUFFLE(c0, d0, 0, 1, 2, 3, 8, 9, 10, 11);
  r[4] = KESVO_SHUFFLE(c0, d0, 4, 5, 6, 7, 12, 13, 14, 15);
  r[1] = KESVO_SHUFFLE(c1, d1, 0, 1, 2, 3, 8, 9, 10, 11);
  r[5] = KESVO_SHUFFLE(c1, d1, 4, 5, 6, 7, 12, 13, 14, 15);
  r[2] = KESVO_SHUFFLE(c2, d2, 0, 1, 2, 3, 8, 9, 10, 11);
  r[6] = KESVO_SHUFFLE(c2, d2, 4, 5, 6, 7, 12, 13, 14, 15);
  r[3] = KESVO_SHUFFLE(c3, d3, 0, 1, 2, 3, 8, 9, 10, 11);
  r[7] = KESVO_SHUFFLE(c3, d3, 4, 5, 6, 7, 12, 13, 14, 15);
}

// The running twiddles of one stage: twiddle j of the stage with half-size h
// goes to index h + j of the scratch arrays (stage 1 at 1, stage 2 at 2 and
// 3, ..., stage 13 at 4096 to 8191). Each stage's values come from its own
// recurrence U = U·W starting at U = 1, produced a few steps at a time in
// between the butterflies of earlier stages: the recurrence is one long
// dependency chain (4096 steps for stage 13, about 8 microseconds on its
// own), and this lets part of its latency overlap with them.
struct TwiddleChain {
  double ur, ui;     // the running twiddle
  double wr, wi;     // the step W
  double* re;        // where the next value goes
  double* im;
  int left;          // values still to produce
};

KESVO_INLINE TwiddleChain StartChain(int stage, const double* stepRe, const double* stepIm,
                                     double* twRe, double* twIm) {
  const int h = 1 << (stage - 1);
  return TwiddleChain{1.0, 0.0, stepRe[stage], stepIm[stage], twRe + h, twIm + h, h};
}

// Produces up to `steps` more values. The recurrence runs in local scalars.
KESVO_INLINE void Advance(TwiddleChain& c, int steps) {
  double ur = c.ur;
  double ui = c.ui;
  const double wr = c.wr;
  const double wi = c.wi;
  const int n = steps < c.left ? steps : c.left;
  for (int s = 0; s < n; ++s) {
    c.re[s] = ur;
    c.im[s] = ui;
    const double old = ur;
    ur = old * wr - ui * wi;
    ui = old * wi + ui * wr;
  }
  c.ur = ur;
  c.ui = ui;
  c.re += n;
  c.im += n;
  c.left -= n;
}

// Several short stages' chains, one after the other.
struct ChainQueue {
  TwiddleChain chain;
  int stage;
  int lastStage;
};

KESVO_INLINE void Advance(ChainQueue& q, int steps, const double* stepRe, const double* stepIm,
                          double* twRe, double* twIm) {
  while (steps > 0 && q.stage <= q.lastStage) {
    const int before = q.chain.left;
    Advance(q.chain, steps);
    steps -= before - q.chain.left;
    if (q.chain.left == 0 && ++q.stage <= q.lastStage) {
      q.chain = StartChain(q.stage, stepRe, stepIm, twRe, twIm);
    }
  }
}

constexpr int kReverse3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

KESVO_INLINE int Reverse7(int q) {
  int r = 0;
  for (int b = 0; b < 7; ++b) r |= ((q >> b) & 1) << (6 - b);
  return r;
}

// Stages 1 to 3 on eight 8-point groups held across vectors: lane t of r[k],
// i[k] is element k of group t.
KESVO_INLINE void FirstThreeStages(V8* r, V8* i, const double* twRe, const double* twIm) {
  const V8 u1r = Splat(twRe[1]), u1i = Splat(twIm[1]);
  KESVO_UNROLL
  for (int a = 0; a < 8; a += 2) Butterfly(r[a], i[a], r[a + 1], i[a + 1], u1r, u1i);
  constexpr int kSecondStage[4] = {0, 1, 4, 5};
  KESVO_UNROLL
  for (int a : kSecondStage) {
    const V8 ur = Splat(twRe[2 + (a & 1)]), ui = Splat(twIm[2 + (a & 1)]);
    Butterfly(r[a], i[a], r[a + 2], i[a + 2], ur, ui);
  }
  KESVO_UNROLL
  for (int a = 0; a < 4; ++a) {
    const V8 ur = Splat(twRe[4 + a]), ui = Splat(twIm[4 + a]);
    Butterfly(r[a], i[a], r[a + 4], i[a + 4], ur, ui);
  }
}

// Source m (a multiple of 8 below 1024): element 1024·k + m + t (k, t < 8)
// belongs at reversed position 8·g + rev3(k) with g = rev10(m + t), so row k
// loads into group element rev3(k).
KESVO_INLINE void LoadGroups(const double* re, const double* im, int m, V8* r, V8* i) {
  KESVO_UNROLL
  for (int k = 0; k < 8; ++k) {
    r[kReverse3[k]] = Load(re + 1024 * k + m);
    i[kReverse3[k]] = Load(im + 1024 * k + m);
  }
}

// After the transpose, vector t holds group g = 128·rev3(t) + rev7(m / 8),
// whose eight elements start at 8·g = 1024·rev3(t) + 8·rev7(m / 8).
KESVO_INLINE void StoreGroups(double* re, double* im, int target, V8* r, V8* i) {
  Transpose8(r);
  Transpose8(i);
  KESVO_UNROLL
  for (int t = 0; t < 8; ++t) {
    Store(re + 1024 * kReverse3[t] + target, r[t]);
    Store(im + 1024 * kReverse3[t] + target, i[t]);
  }
}

// Bit reversal fused with stages 1 to 3. The 64 elements that source m0 = 8q
// reads are exactly those that source m1 = 8·rev7(q) writes and the other way
// round, so each such pair is loaded before either is stored, in place.
// `between` runs once per pair (twiddle chains of later stages).
template <class Between>
KESVO_INLINE void FirstPass(double* re, double* im, const double* twRe, const double* twIm,
                            Between between) {
  for (int q = 0; q < 128; ++q) {
    const int q1 = Reverse7(q);
    if (q1 < q) continue;
    between();
    V8 ar[8], ai[8];
    LoadGroups(re, im, 8 * q, ar, ai);
    FirstThreeStages(ar, ai, twRe, twIm);
    if (q1 == q) {
      StoreGroups(re, im, 8 * q, ar, ai);
      continue;
    }
    V8 br[8], bi[8];
    LoadGroups(re, im, 8 * q1, br, bi);
    StoreGroups(re, im, 8 * q1, ar, ai);
    FirstThreeStages(br, bi, twRe, twIm);
    StoreGroups(re, im, 8 * q, br, bi);
  }
}

// Two consecutive stages with half-sizes h and 2h (h at least 8) over
// elements begin to end - 1: the four elements j, j + h, j + 2h, j + 3h of
// each 4h-group take stage L's butterflies (twiddle j for both pairs), then
// stage L+1's (twiddles j and j + h). `between` runs once per eight
// columns (twiddle chains of later stages).
template <class Between>
KESVO_INLINE void TwoStages(double* re, double* im, int begin, int end, int h, const double* twRe,
                            const double* twIm, Between between) {
  for (int g = begin; g < end; g += 4 * h) {
    for (int j = 0; j < h; j += 8) {
      between();
      double* r = re + g + j;
      double* i = im + g + j;
      V8 x0r = Load(r), x0i = Load(i);
      V8 x1r = Load(r + h), x1i = Load(i + h);
      V8 x2r = Load(r + 2 * h), x2i = Load(i + 2 * h);
      V8 x3r = Load(r + 3 * h), x3i = Load(i + 3 * h);
      const V8 ur = Load(twRe + h + j), ui = Load(twIm + h + j);
      Butterfly(x0r, x0i, x1r, x1i, ur, ui);
      Butterfly(x2r, x2i, x3r, x3i, ur, ui);
      const V8 vr = Load(twRe + 2 * h + j), vi = Load(twIm + 2 * h + j);
      const V8 wr = Load(twRe + 3 * h + j), wi = Load(twIm + 3 * h + j);
      Butterfly(x0r, x0i, x2r, x2i, vr, vi);
      Butterfly(x1r, x1i, x3r, x3i, wr, wi);
      Store(r, x0r);
      Store(i, x0i);
      Store(r + h, x1r);
      Store(i + h, x1i);
      Store(r + 2 * h, x2r);
      Store(i + 2 * h, x2i);
      Store(r + 3 * h, x3r);
      Store(i + 3 * h, x3i);
    }
  }
}

void Transform(double* re, double* im, const double* stepRe, const double* stepIm, double* twRe,
               double* twIm) {
  // Stages 1 to 3 need seven twiddles before anything else can run.
  for (int stage = 1; stage <= 3; ++stage) {
    TwiddleChain chain = StartChain(stage, stepRe, stepIm, twRe, twIm);
    Advance(chain, 4);
  }
  // Stages 4 to 11 are produced during the first pass (72 rounds, about 15
  // steps of each chain a round), stages 12 and 13 during the blocked passes
  // (1024 rounds); stage 13's chain, the longest, starts in the first pass.
  ChainQueue early{StartChain(4, stepRe, stepIm, twRe, twIm), 4, 10};
  TwiddleChain stage11 = StartChain(11, stepRe, stepIm, twRe, twIm);
  TwiddleChain stage12 = StartChain(12, stepRe, stepIm, twRe, twIm);
  TwiddleChain stage13 = StartChain(13, stepRe, stepIm, twRe, twIm);

  FirstPass(re, im, twRe, twIm, [&] {
    Advance(early, 15, stepRe, stepIm, twRe, twIm);
    Advance(stage11, 15);
    Advance(stage13, 15);
  });
  // Whatever the rounds left over (nothing, as the counts stand).
  Advance(early, kPoints, stepRe, stepIm, twRe, twIm);
  Advance(stage11, kPoints);

  constexpr int kBlock = 2048;
  for (int block = 0; block < kPoints; block += kBlock) {
    for (int h = 8; h <= 512; h *= 4) {
      TwoStages(re, im, block, block + kBlock, h, twRe, twIm, [&] {
        Advance(stage13, 3);
        Advance(stage12, 2);
      });
    }
  }
  Advance(stage12, kPoints);
  Advance(stage13, kPoints);
  TwoStages(re, im, 0, kPoints, 2048, twRe, twIm, [] {});
}

void Window(const double* weights, int count, double* samples) {
  int i = 0;
  for (; i + 8 <= count; i += 8) Store(samples + i, Load(samples + i) * Load(weights + i));
  for (; i < count; ++i) samples[i] = samples[i] * weights[i];
}

// Dividing by 8192 and multiplying by 2^-13 round the same exact quotient, so
// the product gives the quotient bit for bit.
void ScaleToMagnitudes(double* re, double* im) {
  const V8 scale = Splat(1.0 / kPoints);
  for (int k = 0; k < kPoints; k += 8) {
    V8 r = Load(re + k) * scale;
    V8 i = Load(im + k) * scale;
    Store(re + k, r);
    Store(im + k, Sqrt(r * r + i * i));
  }
}

// Levels of `count` magnitudes in place: per element exactly
// SpectrumToDbSpl(x · 1.414 · 1.5 / 4295000) + 6 (dsp/Spectrum.h): the ratio
// x / 2000 / 0.00002, the floor level below 0.001, 20 · ln(ratio) / ln 10
// otherwise.
KESVO_INLINE V8 LevelsOf(V8 magnitude) {
  const V8 x = magnitude * 1.414 * 1.5 / 4295000;
  const V8 ratio = x / kSpectrumSensitivity / kReferencePressurePa;
  const I8 aboveFloor = (I8)(ratio >= kLowestLevelRatio);
  const I8 finite = (I8)(ratio < __builtin_inf());
  const V8 log = LogOfNormal(Select(aboveFloor & finite, ratio, Splat(1.0)));
  V8 level = 20 * log / std::numbers::ln10 + 6;
  level = Select(finite, level, ratio + 6);  // inf and NaN as the scalar code gives them
  return Select(aboveFloor | ~finite, level, Splat(kFloorLevelDb + 6));
}

// A magnitude below this reads the floor level, with a margin of 0.1 % far
// beyond the rounding of the ratio's computation.
constexpr double kSilentMagnitude = 0.999 * kLowestLevelRatio * kReferencePressurePa * kSpectrumSensitivity *
                                    4295000 / 1.5 / 1.414;

void LevelsInPlace(double* values, int count) {
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    // Eight bins of a silent stretch need no logarithm.
    bool audible = false;
    KESVO_UNROLL
    for (int l = 0; l < 8; ++l) audible |= !(values[k + l] < kSilentMagnitude);
    Store(values + k, audible ? LevelsOf(Load(values + k)) : Splat(kFloorLevelDb + 6));
  }
  if (k < count) {
    double lanes[8] = {};
    for (int l = 0; k + l < count; ++l) lanes[l] = values[k + l];
    const V8 levels = LevelsOf(Load(lanes));
    for (int l = 0; k + l < count; ++l) values[k + l] = levels[l];
  }
}

// The tone measurements' passes (SpectrumKernels::levelPowers and
// powerLevels). A group of eight goes on vectors when every value lies in the
// vector path's range: levels within ±3000 dB, powers positive, finite and
// normal.
void LevelPowers(const double* levels, double* powers, int count, bool add, double (*one)(double)) {
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    bool moderate = true;
    KESVO_UNROLL
    for (int l = 0; l < 8; ++l) moderate &= levels[k + l] >= -3000 && levels[k + l] <= 3000;
    V8 p;
    if (moderate) {
      p = ExpOfModerate(Load(levels + k) * (std::numbers::ln10 / 10));
    } else {
      for (int l = 0; l < 8; ++l) p[l] = one(levels[k + l]);
    }
    Store(powers + k, add ? Load(powers + k) + p : p);
  }
  for (; k < count; ++k) powers[k] = add ? powers[k] + one(levels[k]) : one(levels[k]);
}

void PowerLevels(const double* powers, double divisor, double* levels, int count, double (*one)(double)) {
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    const V8 p = Load(powers + k) / divisor;
    double lanes[8];
    Store(lanes, p);
    bool normal = true;
    KESVO_UNROLL
    for (int l = 0; l < 8; ++l) normal &= lanes[l] >= 0x1p-1022 && lanes[l] < __builtin_inf();
    if (normal) {
      Store(levels + k, 10 * LogOfNormal(p) / std::numbers::ln10);
    } else {
      for (int l = 0; l < 8; ++l) levels[k + l] = one(lanes[l]);
    }
  }
  for (; k < count; ++k) levels[k] = one(powers[k] / divisor);
}

}  // namespace
