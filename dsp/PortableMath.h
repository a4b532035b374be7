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
// arithmetic). The algorithms: log by a table of 128 intervals and the
// series of ln(1 + r) (below), exp by reduction modulo ln 2 and a rational
// approximation, sin and cos by reduction modulo π/2 with π/2 split into
// three parts (about 118 bits) and minimax polynomials on [-π/4, π/4].
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace portable_math_detail {

constexpr double kLn2Hi = 6.93147180369123816490e-01;  // ln 2, first 32 bits
constexpr double kLn2Lo = 1.90821492927058770002e-10;  // ln 2 - kLn2Hi
constexpr double kInvLn2 = 1.44269504088896338700e+00;

// The logarithm's table: the interval of m (below) split into 128 parts by
// the top 7 bits of m's bit pattern counted from √2/2; for each part
// invc, about the inverse of its centre rounded to 21 significant bits (1
// exactly for the part holding 1), and -ln(invc) as a sum of two doubles
// (about 106 bits), made with 200-bit arithmetic.
struct LogTableEntry {
  double invc, logcHi, logcLo;
};
inline constexpr LogTableEntry kLogTable[128] = {
    {0x1.690aa00000000p+0, -0x1.60112a0df30d7p-2, 0x1.ff330e56fbdb7p-57},
    {0x1.6710400000000p+0, -0x1.5a7103dc4619cp-2, -0x1.b1a170d143de1p-57},
    {0x1.651b600000000p+0, -0x1.54d8ae99217fcp-2, -0x1.f9176adc3328bp-56},
    {0x1.632bf00000000p+0, -0x1.4f48283e3ee03p-2, 0x1.c9e16652cb2dfp-57},
    {0x1.6141d00000000p+0, -0x1.49bf3fbefe926p-2, -0x1.5a5cd3a4805cfp-56},
    {0x1.5f5cf00000000p+0, -0x1.443df108ea219p-2, 0x1.f80f592d1889fp-56},
    {0x1.5d7d500000000p+0, -0x1.3ec46641cef48p-2, -0x1.7278e1cda65a8p-56},
    {0x1.5ba2b00000000p+0, -0x1.39520d5fb78a3p-2, -0x1.5c6d7e02bb5b1p-59},
    {0x1.59cd200000000p+0, -0x1.33e73d92390cfp-2, 0x1.021006eeff87bp-57},
    {0x1.57fc700000000p+0, -0x1.2e8390d597e37p-2, -0x1.b7dacd43a183dp-57},
    {0x1.5630b00000000p+0, -0x1.29275dfaf1103p-2, -0x1.8afb24d57690ep-56},
    {0x1.5469a00000000p+0, -0x1.23d20c7b74694p-2, 0x1.e0de9c5f5ffc4p-57},
    {0x1.52a7500000000p+0, -0x1.1e83f2031cb7fp-2, -0x1.1950991d1bcadp-56},
    {0x1.50e9a00000000p+0, -0x1.193cd3a53c618p-2, 0x1.929f50cc01ad4p-57},
    {0x1.4f30800000000p+0, -0x1.13fca59fe2d24p-2, -0x1.3035f057712a3p-56},
    {0x1.4d7be00000000p+0, -0x1.0ec35b792070bp-2, -0x1.03c4fa7e50973p-57},
    {0x1.4bcba00000000p+0, -0x1.0990b69c54f4ap-2, -0x1.66c291c6ba995p-57},
    {0x1.4a1fc00000000p+0, -0x1.0464d9fc756bbp-2, -0x1.7d2f04098d700p-57},
    {0x1.4878300000000p+0, -0x1.fe7f6dddec2bdp-3, -0x1.d92daaf32129bp-57},
    {0x1.46d4d00000000p+0, -0x1.f44217d4dc1d9p-3, -0x1.cf191f11fcd5cp-57},
    {0x1.4535a00000000p+0, -0x1.ea11f4d1f638fp-3, -0x1.963ae764fc893p-58},
    {0x1.439a900000000p+0, -0x1.dfeee30684520p-3, 0x1.eaa1b1b85cda2p-60},
    {0x1.4203800000000p+0, -0x1.d5d8595e5c3ffp-3, -0x1.dfc268e2bd70cp-57},
    {0x1.4070700000000p+0, -0x1.cbce97c4d5fa8p-3, -0x1.7559ba61bb42ap-57},
    {0x1.3ee1500000000p+0, -0x1.c1d177dafd570p-3, 0x1.a441e5382a553p-58},
    {0x1.3d56000000000p+0, -0x1.b7e06a753ed33p-3, 0x1.f707bea328a3dp-57},
    {0x1.3bce900000000p+0, -0x1.adfc1422fdafap-3, 0x1.3673f4609d6b6p-57},
    {0x1.3a4ad00000000p+0, -0x1.a4237adb17062p-3, 0x1.475a59ecbfb91p-57},
    {0x1.38cad00000000p+0, -0x1.9a57420d7223ep-3, -0x1.7093705ddd634p-58},
    {0x1.374e700000000p+0, -0x1.9096d3cf9e094p-3, 0x1.0e2b1401a3659p-57},
    {0x1.35d5b00000000p+0, -0x1.86e26a271609ap-3, -0x1.a16b3d9cfd73fp-58},
    {0x1.3460700000000p+0, -0x1.7d396afd5f5abp-3, 0x1.3a1c55b06d8e9p-57},
    {0x1.32eeb00000000p+0, -0x1.739c0e27ec822p-3, -0x1.3b799aadc1a25p-58},
    {0x1.3180700000000p+0, -0x1.6a0a8be145ae8p-3, -0x1.11fbdff0103e2p-59},
    {0x1.3015900000000p+0, -0x1.6084454232454p-3, 0x1.253f8fab2e4adp-57},
    {0x1.2eae000000000p+0, -0x1.570904074ef49p-3, -0x1.545782d956909p-59},
    {0x1.2d49d00000000p+0, -0x1.4d9969d1b6a8ap-3, 0x1.c31904a4e1034p-59},
    {0x1.2be8d00000000p+0, -0x1.4434659675f18p-3, 0x1.a748fb565c05ep-57},
    {0x1.2a8b100000000p+0, -0x1.3ada97b08f027p-3, -0x1.c2f6e656bbcb8p-57},
    {0x1.2930800000000p+0, -0x1.318bc65081e78p-3, 0x1.93083f3906e1ep-58},
    {0x1.27d9100000000p+0, -0x1.2847b5ff96f14p-3, -0x1.0bdfc668be67cp-57},
    {0x1.2684b00000000p+0, -0x1.1f0e299e46dd3p-3, 0x1.0caf3ae835b4ep-57},
    {0x1.2533600000000p+0, -0x1.15df522520296p-3, 0x1.ff23befc2de1ap-59},
    {0x1.23e5100000000p+0, -0x1.0cbaf09e52359p-3, 0x1.01f307ec3f13bp-57},
    {0x1.2299b00000000p+0, -0x1.03a0c466a4cd9p-3, -0x1.a119cc625552ep-57},
    {0x1.2151500000000p+0, -0x1.f522db61e6c50p-4, -0x1.3691ab495cc8fp-58},
    {0x1.200bc00000000p+0, -0x1.e3178febdd09cp-4, -0x1.051149105cb14p-58},
    {0x1.1ec9100000000p+0, -0x1.d120e40ce7c57p-4, -0x1.08d8e95df0e05p-59},
    {0x1.1d89300000000p+0, -0x1.bf3e4ef6c782dp-4, -0x1.cd573a618c575p-59},
    {0x1.1c4c200000000p+0, -0x1.ad702af75f1e6p-4, -0x1.6b7a633cd0903p-59},
    {0x1.1b11c00000000p+0, -0x1.9bb503e74c939p-4, -0x1.94a58fdbb7b2cp-58},
    {0x1.19da100000000p+0, -0x1.8a0d2f3b0cf90p-4, -0x1.9a8d340303392p-58},
    {0x1.18a5200000000p+0, -0x1.7879ec7b97b33p-4, 0x1.6242bc9b017cap-65},
    {0x1.1772c00000000p+0, -0x1.66f8d5ab35579p-4, -0x1.f050944e264cap-60},
    {0x1.1643000000000p+0, -0x1.558b276a93ce8p-4, 0x1.9737f6b8e09e3p-59},
    {0x1.1515d00000000p+0, -0x1.443049d8d5d82p-4, 0x1.c240ac4dc32bdp-58},
    {0x1.13eb300000000p+0, -0x1.32e88f2010765p-4, -0x1.4e35b50faa181p-58},
    {0x1.12c3100000000p+0, -0x1.21b35b692b621p-4, 0x1.31102caa51699p-59},
    {0x1.119d600000000p+0, -0x1.10900f5ea1076p-4, 0x1.40fc9534920bep-58},
    {0x1.107a200000000p+0, -0x1.fefdf15e74115p-5, 0x1.1971b388c87a2p-60},
    {0x1.0f59500000000p+0, -0x1.dd00cb0e1b91ap-5, 0x1.40b0a84e335c0p-62},
    {0x1.0e3ae00000000p+0, -0x1.bb276410ef1dbp-5, 0x1.760614688f6d3p-59},
    {0x1.0d1ed00000000p+0, -0x1.997254a7e80d5p-5, -0x1.d000b259a93b4p-60},
    {0x1.0c05100000000p+0, -0x1.77e04cf87f572p-5, -0x1.60f093fbb75d5p-60},
    {0x1.0aeda00000000p+0, -0x1.5671e11c91080p-5, -0x1.819aff1ba7d27p-61},
    {0x1.09d8600000000p+0, -0x1.3523cc00f17ebp-5, -0x1.7d013e879b22bp-59},
    {0x1.08c5700000000p+0, -0x1.13fa759ce3fffp-5, -0x1.ac7160784634ep-61},
    {0x1.07b4b00000000p+0, -0x1.e5e5253ee39e2p-6, 0x1.a94169dba2d0dp-62},
    {0x1.06a6200000000p+0, -0x1.a4195d4e46606p-6, -0x1.9227a02b0fc98p-69},
    {0x1.0599c00000000p+0, -0x1.6292ac5566c80p-6, 0x1.2bdb3bccb329bp-60},
    {0x1.048f800000000p+0, -0x1.214e3ed764319p-6, -0x1.220057b52b798p-63},
    {0x1.0387600000000p+0, -0x1.c09a4a1bcfd58p-7, 0x1.c20b3ec2c83f2p-62},
    {0x1.0281400000000p+0, -0x1.3f11094e9bc13p-7, 0x1.df7a950ae9866p-62},
    {0x1.017d400000000p+0, -0x1.7c2534d9f4eecp-8, -0x1.be073957a5383p-62},
    {0x1.0000000000000p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.fdee600000000p-1, 0x1.09595591e67dfp-8, 0x1.24e187f6d9d05p-62},
    {0x1.f9fe800000000p-1, 0x1.82a5adc7a4d4ep-7, 0x1.9542eb946c16ep-61},
    {0x1.f61e100000000p-1, 0x1.3f5585e832317p-6, 0x1.0f197e9fcbd76p-60},
    {0x1.f24cb00000000p-1, 0x1.bc62f4052b313p-6, 0x1.de0dbbcea0718p-61},
    {0x1.ee8a100000000p-1, 0x1.1c3ef543237a1p-5, -0x1.838a48f45e6fbp-60},
    {0x1.ead5e00000000p-1, 0x1.59d4b696d6fbbp-5, 0x1.2ad7950f6df65p-59},
    {0x1.e72fc00000000p-1, 0x1.96f56a763e493p-5, -0x1.f460a1a852b33p-59},
    {0x1.e397800000000p-1, 0x1.d3a0b61917dadp-5, -0x1.9369a4692b9f0p-59},
    {0x1.e00ca00000000p-1, 0x1.07edd108d54d8p-4, 0x1.8ccdc423685f4p-60},
    {0x1.dc8f000000000p-1, 0x1.25d27d94d603ep-4, 0x1.a9680cce4091cp-59},
    {0x1.d91e400000000p-1, 0x1.437ff485ef3d3p-4, 0x1.3f6dd4dfdd3a0p-59},
    {0x1.d5ba200000000p-1, 0x1.60f6c62691961p-4, -0x1.f4cc4c70aa013p-60},
    {0x1.d262600000000p-1, 0x1.7e378e610d93bp-4, -0x1.91f4e7307efd3p-61},
    {0x1.cf16c00000000p-1, 0x1.9b42f4df5b795p-4, -0x1.f541cce18e17bp-59},
    {0x1.cbd6f00000000p-1, 0x1.b81a3baeb1acfp-4, -0x1.8f3a4db195881p-60},
    {0x1.c8a2b00000000p-1, 0x1.d4be255337fe2p-4, 0x1.1828248d98ac2p-58},
    {0x1.c579d00000000p-1, 0x1.f12eefe49953ap-4, 0x1.c2327eb416f2dp-61},
    {0x1.c25c100000000p-1, 0x1.06b6b999b9868p-3, 0x1.b48c39104a1cdp-59},
    {0x1.bf49300000000p-1, 0x1.14bd49af830cep-3, -0x1.fdebd17b3c78bp-58},
    {0x1.bc40f00000000p-1, 0x1.22aba0777882ep-3, 0x1.45af835907aa1p-57},
    {0x1.b943300000000p-1, 0x1.3081a7f113c35p-3, -0x1.54b1f645f964bp-64},
    {0x1.b64fb00000000p-1, 0x1.3e3fe1ed5cec2p-3, 0x1.5adb1425a68b7p-58},
    {0x1.b366400000000p-1, 0x1.4be68b531dd1fp-3, -0x1.922ff9e311958p-59},
    {0x1.b086a00000000p-1, 0x1.5976312f0b1fep-3, 0x1.6bac9ad8cf467p-57},
    {0x1.adb0a00000000p-1, 0x1.66ef1ab9af4f0p-3, 0x1.235752a4d795dp-57},
    {0x1.aae4100000000p-1, 0x1.745193a464255p-3, 0x1.c4cbcce3d32b7p-57},
    {0x1.a820d00000000p-1, 0x1.819d9ee101080p-3, -0x1.bea60fad81777p-57},
    {0x1.a566b00000000p-1, 0x1.8ed38fb0a282cp-3, -0x1.0ed4ac33c6943p-58},
    {0x1.a2b5700000000p-1, 0x1.9bf40c2d2e217p-3, -0x1.006af78f89f8dp-57},
    {0x1.a00cf00000000p-1, 0x1.a8ff238b2007cp-3, 0x1.7d9e6e43562cep-57},
    {0x1.9d6d100000000p-1, 0x1.b5f4e7a767472p-3, -0x1.cee69a61850efp-60},
    {0x1.9ad5900000000p-1, 0x1.c2d60c94fc61cp-3, -0x1.a9f54189cdc6fp-57},
    {0x1.9846600000000p-1, 0x1.cfa25c58e4a87p-3, -0x1.0a7ca476c2000p-58},
    {0x1.95bf500000000p-1, 0x1.dc5a433eab357p-3, -0x1.eddb714fb982bp-58},
    {0x1.9340200000000p-1, 0x1.e8fe839dc157ep-3, -0x1.3a9bb53edbe75p-57},
    {0x1.90c8d00000000p-1, 0x1.f58e9f94c83e2p-3, -0x1.4012564469b25p-57},
    {0x1.8e59300000000p-1, 0x1.010587711d8f1p-2, 0x1.009cb3dcbd3eap-57},
    {0x1.8bf1200000000p-1, 0x1.0739fdb0dd2f9p-2, -0x1.43bdd6e31b73bp-57},
    {0x1.8990600000000p-1, 0x1.0d651c2d31b8ep-2, 0x1.6296e490e5a7ep-56},
    {0x1.8736f00000000p-1, 0x1.1386a87b61603p-2, 0x1.0b0608e1e97ccp-58},
    {0x1.84e4a00000000p-1, 0x1.199ee60e51399p-2, 0x1.8d027fda5aa80p-56},
    {0x1.8299600000000p-1, 0x1.1fadc61385cb9p-2, -0x1.ecc862f66b82fp-61},
    {0x1.8054f00000000p-1, 0x1.25b3ba1c64b37p-2, -0x1.265cf33565eb6p-57},
    {0x1.7e17500000000p-1, 0x1.2bb08bb88c2e1p-2, 0x1.bfd93257306f4p-60},
    {0x1.7be0600000000p-1, 0x1.31a45a4024061p-2, 0x1.6502554b76985p-56},
    {0x1.79afe00000000p-1, 0x1.378f9d56adf3ep-2, -0x1.800728e08ff12p-56},
    {0x1.7785e00000000p-1, 0x1.3d71f6051efefp-2, 0x1.97bcc064ab468p-56},
    {0x1.7562300000000p-1, 0x1.434bb367a5227p-2, 0x1.3c367142261d2p-58},
    {0x1.7344b00000000p-1, 0x1.491cfb0a0f627p-2, -0x1.53a0730404376p-57},
    {0x1.712d400000000p-1, 0x1.4ee5f40b8d991p-2, -0x1.cb0dcf49f12cdp-57},
    {0x1.6f1be00000000p-1, 0x1.54a66ddea9d06p-2, -0x1.e0ad740356116p-56},
    {0x1.6d10500000000p-1, 0x1.5a5eeb130e2dcp-2, 0x1.accc7abab2992p-56},
    {0x1.6b0aa00000000p-1, 0x1.600f102cb851ep-2, -0x1.5c1bbf0480e34p-56},
};

// a + b = sum + error exactly (for any a and b).
inline void TwoSum(double a, double b, double& sum, double& error) {
  sum = a + b;
  const double bPart = sum - a;
  error = (a - (sum - bPart)) + (b - bPart);
}

// The same where a is 0 or |a| >= |b|.
inline void FastTwoSum(double a, double b, double& sum, double& error) {
  sum = a + b;
  error = b - (sum - a);
}

}  // namespace portable_math_detail

// Natural logarithm: -inf for 0, NaN below 0 or for NaN, inf for inf.
// x = 2^k · m with m in [√2/2, √2); m = c · (1 + r) with c from the table,
// r computed exactly as two doubles (m's top 32 bits and its rest, each
// times a 21-bit invc, are exact products); ln(1 + r), |r| < 2^-8, by its
// series to r^7; k·ln 2 and ln c carried in two parts each and summed with
// their rounding errors, so that the result is rounded about once.
inline double PortableLog(double x) {
  using namespace portable_math_detail;
  if (!(x > 0)) return x == 0 ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::quiet_NaN();
  if (x == std::numeric_limits<double>::infinity()) return x;
  int64_t scale = 0;
  if (x < std::numeric_limits<double>::min()) {  // subnormal: scale by 2^54
    x *= 18014398509481984.0;
    scale = -54;
  }
  constexpr uint64_t kOffset = 0x3fe6a09e00000000;  // √2/2, rounded down
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const uint64_t fromOffset = bits - kOffset;
  const LogTableEntry& entry = kLogTable[(fromOffset >> 45) & 127];
  const int64_t k = (static_cast<int64_t>(fromOffset) >> 52);
  const double m = std::bit_cast<double>(bits - (static_cast<uint64_t>(k) << 52));
  const double mHigh = std::bit_cast<double>(std::bit_cast<uint64_t>(m) & ~uint64_t{0x1fffff});
  const double mLow = m - mHigh;
  const double d = mHigh * entry.invc - 1;  // exact
  const double f = mLow * entry.invc;       // exact
  double r, rError;
  TwoSum(d, f, r, rError);
  // ln(1 + r) - r; r's rounding error adds itself (times 1 - r, which
  // differs from 1 far below the result's last place).
  // Pairs of terms first (Estrin's scheme), for a short chain of operations.
  const double r2 = r * r;
  const double r4 = r2 * r2;
  const double series = r2 * ((-0.5 + r * (1.0 / 3)) + r2 * (-0.25 + r * 0.2) +
                              r4 * (-1.0 / 6 + r * (1.0 / 7)));
  // |ln c| <= 0.35 < ln 2, and |r| is below |ln c| wherever c is not 1, so
  // each sum below adds the smaller term to the larger (or to 0).
  const double dk = static_cast<double>(k + scale);
  double high, error1, sum, error2;
  FastTwoSum(dk * kLn2Hi, entry.logcHi, high, error1);  // dk · kLn2Hi is exact
  FastTwoSum(high, r, sum, error2);
  const double low = error1 + error2 + dk * kLn2Lo + entry.logcLo + rError + series;
  return sum + low;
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
