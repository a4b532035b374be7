// The elementary functions every figure and level is computed with: the
// same bits on every build. The platform's libm is not used for them, since
// glibc and the Windows runtime round log, exp, sin and cos differently in
// some last places (a saved FFT table differed in one level of 4097 between
// the Linux and the Windows build for that reason). Each function here is
// plain double arithmetic (+, -, *, / and sqrt, all correctly rounded by
// IEEE 754) on the same constants, with no fused multiply-add (the build
// turns contraction off) and no wider intermediate (every build computes
// doubles with SSE2), so it gives identical results on every build.
//
// They are not correctly rounded: the error is below one unit in the last
// place (tests/test_spectrum.cpp measures it against long double
// arithmetic). The algorithms are the classic ones: log by the atanh series
// of (m - 1)/(m + 1) after taking out the power of two, exp by reduction
// modulo ln 2 and a rational approximation, sin and cos by reduction modulo
// π/2 with π/2 split into three parts (about 118 bits) and minimax polynomials on
// [-π/4, π/4].
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace portable_math_detail {

constexpr double kLn2Hi = 6.93147180369123816490e-01;  // ln 2, first 32 bits
constexpr double kLn2Lo = 1.90821492927058770002e-10;  // ln 2 - kLn2Hi
constexpr double kInvLn2 = 1.44269504088896338700e+00;

}  // namespace portable_math_detail

// Natural logarithm: -inf for 0, NaN below 0 or for NaN, inf for inf.
inline double PortableLog(double x) {
  using namespace portable_math_detail;
  constexpr double kLg1 = 6.666666666666735130e-01, kLg2 = 3.999999999940941908e-01,
                   kLg3 = 2.857142874366239149e-01, kLg4 = 2.222219843214978396e-01,
                   kLg5 = 1.818357216161805012e-01, kLg6 = 1.531383769920937332e-01,
                   kLg7 = 1.479819860511658591e-01;
  if (!(x > 0)) return x == 0 ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::quiet_NaN();
  if (x == std::numeric_limits<double>::infinity()) return x;
  int k = 0;
  if (x < std::numeric_limits<double>::min()) {  // subnormal: scale by 2^54
    x *= 18014398509481984.0;
    k = -54;
  }
  // x = 2^k · m with m in [√2/2, √2): the high word is moved so that its
  // exponent field counts from √2/2.
  uint64_t bits = std::bit_cast<uint64_t>(x);
  uint32_t high = static_cast<uint32_t>(bits >> 32);
  high += 0x3ff00000 - 0x3fe6a09e;
  k += static_cast<int>(high >> 20) - 0x3ff;
  high = (high & 0x000fffff) + 0x3fe6a09e;
  bits = (uint64_t{high} << 32) | (bits & 0xffffffffu);
  const double f = std::bit_cast<double>(bits) - 1;
  // log(1 + f) = 2s + s·R(s²), s = f / (2 + f).
  const double s = f / (2 + f);
  const double z = s * s;
  const double w = z * z;
  const double t1 = w * (kLg2 + w * (kLg4 + w * kLg6));
  const double t2 = z * (kLg1 + w * (kLg3 + w * (kLg5 + w * kLg7)));
  const double r = t2 + t1;
  const double dk = k;
  const double hfsq = 0.5 * f * f;
  return dk * kLn2Hi - ((hfsq - (s * (hfsq + r) + dk * kLn2Lo)) - f);
}

// e^x: inf above 709.78, 0 below -745.13, NaN for NaN.
inline double PortableExp(double x) {
  using namespace portable_math_detail;
  constexpr double kP1 = 1.66666666666666019037e-01, kP2 = -2.77777777770155933842e-03,
                   kP3 = 6.61375632143793436117e-05, kP4 = -1.65339022054652515390e-06,
                   kP5 = 4.13813679705723846039e-08;
  if (x != x) return x;
  if (x > 709.782712893383973096) return std::numeric_limits<double>::infinity();
  if (x < -745.13321910194110842) return 0;
  // x = k·ln 2 + r, |r| <= ln 2 / 2, with ln 2 in two parts so that hi - lo
  // holds r to about 80 bits.
  const int k = static_cast<int>(kInvLn2 * x + (x < 0 ? -0.5 : 0.5));
  const double hi = x - k * kLn2Hi;
  const double lo = k * kLn2Lo;
  const double r = hi - lo;
  const double t = r * r;
  const double c = r - t * (kP1 + t * (kP2 + t * (kP3 + t * (kP4 + t * kP5))));
  const double y = 1 - ((lo - (r * c) / (2 - c)) - hi);
  // y · 2^k, in two steps where 2^k alone is not a normal double.
  auto power = [](int e) { return std::bit_cast<double>(static_cast<uint64_t>(e + 1023) << 52); };
  if (k > 1023) return y * power(1023) * power(k - 1023);
  if (k < -1022) return y * power(k + 1000) * power(-1000);
  return y * power(k);
}

namespace portable_math_detail {
// sin on [-π/4, π/4] of x + y (y a small correction of x).
inline double KernelSin(double x, double y) {
  constexpr double kS1 = -1.66666666666666324348e-01, kS2 = 8.33333333332248946124e-03,
                   kS3 = -1.98412698298579493134e-04, kS4 = 2.75573137070700676789e-06,
                   kS5 = -2.50507602534068634195e-08, kS6 = 1.58969099521155010221e-10;
  const double z = x * x;
  const double v = z * x;
  const double r = kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)));
  return x - ((z * (0.5 * y - v * r) - y) - v * kS1);
}

// cos on [-π/4, π/4] of x + y.
inline double KernelCos(double x, double y) {
  constexpr double kC1 = 4.16666666666666019037e-02, kC2 = -1.38888888888741095749e-03,
                   kC3 = 2.48015872894767294178e-05, kC4 = -2.75573143513906633035e-07,
                   kC5 = 2.08757232129817482790e-09, kC6 = -1.13596475577881948265e-11;
  const double z = x * x;
  const double w = z * z;
  const double r = z * (kC1 + z * (kC2 + z * kC3)) + w * w * (kC4 + z * (kC5 + z * kC6));
  const double hz = 0.5 * z;
  const double one = 1 - hz;
  return one + (((1 - one) - hz) + (z * r - x * y));
}

// x = n·π/2 + (y0 + y1), |y0 + y1| <= π/4 (about); returns n mod 4.
// π/2 is taken as two 33-bit parts and a tail (about 118 bits), the
// products of n with the two parts exact while |n| < 2^20; the rounding of
// the second subtraction is carried into the tail.
inline int Reduce(double x, double& y0, double& y1) {
  constexpr double kInvPio2 = 6.36619772367581382433e-01;
  constexpr double kPio2_1 = 1.57079632673412561417e+00, kPio2_2 = 6.07710050630396597660e-11,
                   kPio2_2t = 2.02226624879595063154e-21;
  const double fn = static_cast<double>(static_cast<long long>(x * kInvPio2 + (x < 0 ? -0.5 : 0.5)));
  double r = x - fn * kPio2_1;
  double t = r;
  double w = fn * kPio2_2;
  r = t - w;
  w = fn * kPio2_2t - ((t - r) - w);
  y0 = r - w;
  y1 = (r - y0) - w;
  return static_cast<int>(static_cast<long long>(fn) & 3);
}

}  // namespace portable_math_detail

// Sine and cosine, for |x| up to about 1.6e6 (2^20 · π/2), where the
// reduction modulo π/2 holds about 118 bits; beyond that the result is
// still the same on every build, but less accurate. NaN for inf and NaN.
inline double PortableSin(double x) {
  if (x - x != 0) return x - x;  // inf or NaN
  if (x > -0.7853981633974483 && x < 0.7853981633974483) return portable_math_detail::KernelSin(x, 0);
  double y0, y1;
  switch (portable_math_detail::Reduce(x, y0, y1)) {
    case 0: return portable_math_detail::KernelSin(y0, y1);
    case 1: return portable_math_detail::KernelCos(y0, y1);
    case 2: return -portable_math_detail::KernelSin(y0, y1);
    default: return -portable_math_detail::KernelCos(y0, y1);
  }
}

inline double PortableCos(double x) {
  if (x - x != 0) return x - x;
  if (x > -0.7853981633974483 && x < 0.7853981633974483) return portable_math_detail::KernelCos(x, 0);
  double y0, y1;
  switch (portable_math_detail::Reduce(x, y0, y1)) {
    case 0: return portable_math_detail::KernelCos(y0, y1);
    case 1: return -portable_math_detail::KernelSin(y0, y1);
    case 2: return -portable_math_detail::KernelCos(y0, y1);
    default: return portable_math_detail::KernelSin(y0, y1);
  }
}
