#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/MeasurementState.h"
#include "dsp/Analysis.h"
#include "dsp/PortableMath.h"
#include "dsp/Spectrum.h"
#include "dsp/SpectrumPasses.h"
#include "dsp/ToneMeasurement.h"
#include "tests/SpectrumOracle.h"

namespace {

constexpr int kN = 8192;
constexpr long double kPi = std::numbers::pi_v<long double>;

// Magnitude factor of the level conversion: level = 20·log10(|X|·kToRatio) + 6.
constexpr long double kToRatio = 1.414L * 1.5L / 4295000.0L / 2000.0L / 0.00002L;

long double ReferenceLevel(long double magnitude) {
  return 20 * std::log10(magnitude * kToRatio) + 6;
}

class SpectrumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeasurementState();
    State.Sensitivity = 5.0;
  }
  void TearDown() override { ResetMeasurementState(); }

  // Puts `samples` into SignalRe as a recording of `count` words would (the
  // rest 0) and marks indices 8192 to 8200 of both arrays, which nothing may
  // touch.
  void Record(const std::vector<double>& samples, int32_t count) {
    std::fill(std::begin(State.SignalRe), std::end(State.SignalRe), 0.0);
    std::copy(samples.begin(), samples.end(), State.SignalRe);
    for (int i = kN; i < kStateArraySize; ++i) State.SignalRe[i] = State.SpectrumIm[i] = 7.0;
    State.SampleCount = count;
  }

  void ExpectTailUntouched() {
    for (int i = kN; i < kStateArraySize; ++i) {
      EXPECT_EQ(State.SignalRe[i], 7.0) << i;
      EXPECT_EQ(State.SpectrumIm[i], 7.0) << i;
    }
  }
};

// x[t] = amplitude·cos(2π·frequencyBins·t/N + phase) for t below count.
std::vector<double> Tone(double frequencyBins, double amplitude, double phase = 0.3,
                         int count = kN) {
  std::vector<double> x(count);
  for (int t = 0; t < count; ++t) {
    x[t] = amplitude * std::cos(2 * std::numbers::pi * frequencyBins * t / kN + phase);
  }
  return x;
}

// The windowed block's DFT straight from its definition, in long double:
// X[k] = (1/N)·Σ x[t]·w(t)·e^(-2πi·t·k/N), w(t) = (1 - cos(2π(t-1)/n))/2.
std::vector<std::complex<long double>> ReferenceDft(const std::vector<double>& samples, int n) {
  std::vector<long double> x(kN, 0.0L);
  for (int t = 0; t < static_cast<int>(samples.size()); ++t) {
    long double w = t < n ? (1 - std::cos(2 * kPi * (t - 1) / n)) / 2 : 1.0L;
    x[t] = samples[t] * w;
  }
  std::vector<long double> c(kN), s(kN);
  for (int i = 0; i < kN; ++i) {
    c[i] = std::cos(2 * kPi * i / kN);
    s[i] = std::sin(2 * kPi * i / kN);
  }
  std::vector<std::complex<long double>> X(kN);
  for (int k = 0; k < kN; ++k) {
    long double re = 0, im = 0;
    for (int t = 0; t < kN; ++t) {
      int i = (t * k) & (kN - 1);
      re += x[t] * c[i];
      im -= x[t] * s[i];
    }
    X[k] = {re / kN, im / kN};
  }
  return X;
}

// Checks every array element of the finished spectrum against a reference
// transform: real parts, levels of bins 0 to 4096 (the floor wherever the
// reference ratio is below 0.001) and magnitudes above.
void ExpectMatchesReference(const std::vector<std::complex<long double>>& X) {
  long double largest = 0;
  for (const auto& v : X) largest = std::max(largest, std::abs(v));
  int levelsAboveFloor = 0;
  for (int k = 0; k < kN; ++k) {
    ASSERT_NEAR(State.SignalRe[k], static_cast<double>(X[k].real()), 1e-13 * largest) << k;
    long double magnitude = std::abs(X[k]);
    if (k > kN / 2) {
      ASSERT_NEAR(State.SpectrumIm[k], static_cast<double>(magnitude), 1e-13 * largest) << k;
      continue;
    }
    long double ratio = magnitude * kToRatio;
    if (std::fabs(ratio / 0.001L - 1) < 1e-9L) continue;  // too close to the floor to call
    if (ratio < 0.001L) {
      ASSERT_EQ(State.SpectrumIm[k], -94.0) << k;
    } else {
      ++levelsAboveFloor;
      ASSERT_NEAR(State.SpectrumIm[k], static_cast<double>(ReferenceLevel(magnitude)), 1e-9) << k;
    }
  }
  EXPECT_GT(levelsAboveFloor, 0);
}

TEST_F(SpectrumTest, MatchesDirectDftOfWindowedBlock) {
  // A tone with two harmonics over a noise floor, 8000 samples as the module
  // records them; every bin of the spectrum lies within about 60 dB of the
  // tone, so the double-precision transform is far inside the tolerance.
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0.0, 2e5);
  std::vector<double> x(7999);
  for (int t = 0; t < 7999; ++t) {
    x[t] = 4e6 * std::cos(2 * std::numbers::pi * 341.33 * t / kN + 0.2) +
           4e4 * std::cos(2 * std::numbers::pi * 682.66 * t / kN) + noise(random);
  }
  Record(x, 8000);
  ComputeSpectrum();
  ExpectMatchesReference(ReferenceDft(x, 8000));
  ExpectTailUntouched();
}

// The spectrum of a windowed cosine in closed form: with
// S(g) = (1/N)·Σ e^(2πi·g·t/N) = (1/N)(1 - e^(2πi·g))/(1 - e^(2πi·g/N)) and
// the window w(t) = 1/2 - e^(iθ(t-1))/4 - e^(-iθ(t-1))/4, θ = 2π/N,
// X[k] = (A/2)·Σ± e^(±iφ)·[S(±f - k)/2 - e^(-iθ)·S(±f - k + 1)/4
//                                     - e^(iθ)·S(±f - k - 1)/4].
std::complex<long double> ToneBin(long double f, long double amplitude, long double phase, int k) {
  using C = std::complex<long double>;
  auto S = [](long double g) -> C {
    long double r = std::remainder(g, static_cast<long double>(kN));
    if (r == 0) return 1;
    C num = C(1) - std::polar(1.0L, 2 * kPi * g);
    C den = C(1) - std::polar(1.0L, 2 * kPi * g / kN);
    return num / den / static_cast<long double>(kN);
  };
  const long double theta = 2 * kPi / kN;
  C sum = 0;
  for (int sign : {1, -1}) {
    long double g = sign * f - k;
    sum += std::polar(1.0L, sign * phase) *
           (S(g) / 2.0L - std::polar(1.0L, -theta) * S(g + 1) / 4.0L -
            std::polar(1.0L, theta) * S(g - 1) / 4.0L);
  }
  return amplitude / 2 * sum;
}

TEST_F(SpectrumTest, PureTonesGiveClosedFormLevels) {
  struct Case {
    const char* name;
    double bin;  // tone frequency in bins
  };
  const Case cases[] = {{"on bin 341", 341}, {"half way 1000.5", 1000.5}, {"third 77.333", 77.333}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double amplitude = 4e6;
    Record(Tone(c.bin, amplitude), kN);
    ComputeSpectrum();
    const int centre = static_cast<int>(c.bin);
    for (int k = centre - 3; k <= centre + 4; ++k) {
      long double magnitude = std::abs(ToneBin(c.bin, amplitude, 0.3L, k));
      if (magnitude * kToRatio < 0.002L) {
        EXPECT_EQ(State.SpectrumIm[k], -94.0) << k;
      } else {
        EXPECT_NEAR(State.SpectrumIm[k], static_cast<double>(ReferenceLevel(magnitude)), 1e-9)
            << k;
      }
    }
  }
}

TEST_F(SpectrumTest, ToneOnBinPeaksAtItsBinAndTheMirrorWhichKeepsItsMagnitude) {
  // On bin 341 the Hann window gives A/4 at the bin and A/8 beside it; the
  // mirror bin 8192 - 341 keeps the linear magnitude.
  const double amplitude = 4e6;
  Record(Tone(341, amplitude), kN);
  ComputeSpectrum();
  EXPECT_NEAR(State.SpectrumIm[341], static_cast<double>(ReferenceLevel(amplitude / 4)), 1e-9);
  EXPECT_NEAR(State.SpectrumIm[340], static_cast<double>(ReferenceLevel(amplitude / 8)), 1e-9);
  EXPECT_NEAR(State.SpectrumIm[kN - 341], amplitude / 4, 1e-6);
  EXPECT_NEAR(State.SpectrumIm[kN - 340], amplitude / 8, 1e-6);
  EXPECT_EQ(State.SpectrumIm[1000], -94.0);
}

TEST_F(SpectrumTest, Bin4096IsALevelAndBin4097AMagnitude) {
  // (-1)^t windowed: A/2 at bin 4096, A/4 at 4095 and 4097.
  const double amplitude = 1e6;
  std::vector<double> x(kN);
  for (int t = 0; t < kN; ++t) x[t] = t % 2 ? -amplitude : amplitude;
  Record(x, kN);
  ComputeSpectrum();
  EXPECT_NEAR(State.SpectrumIm[4096], static_cast<double>(ReferenceLevel(amplitude / 2)), 1e-9);
  EXPECT_NEAR(State.SpectrumIm[4095], static_cast<double>(ReferenceLevel(amplitude / 4)), 1e-9);
  EXPECT_NEAR(State.SpectrumIm[4097], amplitude / 4, 1e-7);
}

TEST_F(SpectrumTest, ZerosGiveTheFloorAndZeroMagnitudes) {
  Record(std::vector<double>(kN, 0.0), kN);
  ComputeSpectrum();
  for (int k = 0; k < kN; ++k) {
    ASSERT_EQ(State.SpectrumIm[k], k <= kN / 2 ? -94.0 : 0.0) << k;
    ASSERT_EQ(State.SignalRe[k], 0.0) << k;
  }
  ExpectTailUntouched();
}

TEST_F(SpectrumTest, SensitivityBecomes2000) {
  EXPECT_EQ(State.Sensitivity, 5.0);
  Record(Tone(100, 1000), kN);
  ComputeSpectrum();
  EXPECT_EQ(State.Sensitivity, 2000.0);
  State.Sensitivity = 5.0;
  SpectrumToDbSpl(1.0);
  EXPECT_EQ(State.Sensitivity, 2000.0);
}

TEST_F(SpectrumTest, NoWindowForSampleCountZeroOrNegative) {
  // A constant block unwindowed has everything in bin 0; windowed it would
  // also show half as much at bin 1.
  for (int32_t count : {0, -5}) {
    SCOPED_TRACE(count);
    Record(std::vector<double>(kN, 1e6), count);
    ComputeSpectrum();
    EXPECT_NEAR(State.SpectrumIm[0], static_cast<double>(ReferenceLevel(1e6)), 1e-9);
    EXPECT_EQ(State.SpectrumIm[1], -94.0);
    EXPECT_NEAR(State.SignalRe[0], 1e6, 1e-6);
  }
}

TEST(HannWindow, WeightsOfTheShiftedRaisedCosine) {
  for (int n : {8192, 8000, 2}) {
    SCOPED_TRACE(n);
    std::vector<double> x(kStateArraySize, 1.0);
    ApplyHannWindow(static_cast<int16_t>(n), x.data());
    for (int i = 0; i < n; ++i) {
      double expected = static_cast<double>((1 - std::cos(2 * kPi * (i - 1) / n)) / 2);
      ASSERT_NEAR(x[i], expected, 1e-15) << i;
    }
    EXPECT_EQ(x[1], 0.0);
    EXPECT_EQ(x[n / 2 + 1], 1.0);
    EXPECT_EQ(x[0], x[2]);
    for (int i = n; i < kStateArraySize; ++i) ASSERT_EQ(x[i], 1.0) << i;
  }
}

TEST(HannWindow, FirstWeightIsSinSquaredOfPiOverN) {
  // (1 - cos(2π/n))/2 = sin²(π/n): about 1.47e-7 for 8192, where 1 - cos
  // loses digits, so compare relatively.
  for (int n : {8192, 8000}) {
    std::vector<double> x(kStateArraySize, 1.0);
    ApplyHannWindow(static_cast<int16_t>(n), x.data());
    long double s = std::sin(kPi / n);
    EXPECT_NEAR(x[0] / static_cast<double>(s * s), 1.0, 1e-9) << n;
  }
}

TEST(LevelConversion, RatioFloorAtOneThousandth) {
  // Find the magnitude x whose ratio x / 2000 / 0.00002 is exactly 0.001 in
  // double arithmetic: it gives 20·log10(0.001) = -60 (-54 with the 6 dB of
  // the spectrum), its predecessor the floor of -100.
  double x = 0.001 * 0.00002 * 2000;
  for (int step = 0; step < 8 && x / 2000.0 / 0.00002 > 0.001; ++step) x = std::nextafter(x, 0.0);
  for (int step = 0; step < 8 && x / 2000.0 / 0.00002 < 0.001; ++step) x = std::nextafter(x, 1.0);
  ASSERT_EQ(x / 2000.0 / 0.00002, 0.001);
  double below = std::nextafter(x, 0.0);
  ASSERT_LT(below / 2000.0 / 0.00002, 0.001);
  EXPECT_NEAR(SpectrumToDbSpl(x) + 6, -54.0, 1e-12);
  EXPECT_EQ(SpectrumToDbSpl(below) + 6, -94.0);
  EXPECT_EQ(SpectrumToDbSpl(0.0), -100.0);
}

TEST(RealPowerTest, PowersOfTwoAndZero) {
  for (int l = 1; l <= 13; ++l) EXPECT_NEAR(RealPower(2, l), std::ldexp(1.0, l), 1e-9) << l;
  EXPECT_EQ(RealPower(0, 3), 0.0);
}

// ---------------------------------------------------------------------------
// The fast pipeline against the plain transcription, bit for bit, on every
// kernel variant this processor runs.

std::vector<const SpectrumKernels*> KernelsToTest() {
  std::vector<const SpectrumKernels*> kernels;
  for (const SpectrumKernels* k : RunnableSpectrumKernels()) {
    if (k) kernels.push_back(k);
  }
  return kernels;
}

struct Signal {
  const char* name;
  std::function<double(int t)> sample;
};

std::vector<Signal> TestSignals() {
  auto noise = std::make_shared<std::vector<double>>(kN);
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> words(-32768, 32767);
  for (double& v : *noise) v = 200.0 * words(random);
  return {
      {"zeros", [](int) { return 0.0; }},
      {"tone", [](int t) { return 200.0 * std::nearbyint(9000 * std::sin(2 * std::numbers::pi * 1000 * t / 24000.0)); }},
      {"tone with harmonics",
       [](int t) {
         double p = 2 * std::numbers::pi * 1000 * t / 24000.0;
         return 200.0 * std::nearbyint(9000 * std::sin(p) + 90 * std::sin(2 * p) + 9 * std::sin(3 * p));
       }},
      {"white noise", [noise](int t) { return (*noise)[t]; }},
      {"full-scale square", [](int t) { return (t / 12) % 2 ? -200.0 * 2147483647 : 200.0 * 2147483647; }},
  };
}

class FastAgainstOracle : public SpectrumTest {
 protected:
  void TearDown() override {
    UseSpectrumKernels(*chosen_);
    SpectrumTest::TearDown();
  }
  const SpectrumKernels* chosen_ = &ActiveSpectrumKernels();
};

TEST_F(FastAgainstOracle, BitIdenticalOnEverySignalLengthAndKernel) {
  std::vector<double> re(kStateArraySize), im(kStateArraySize);
  for (const SpectrumKernels* kernels : KernelsToTest()) {
    UseSpectrumKernels(*kernels);
    for (const Signal& signal : TestSignals()) {
      for (int count : {2, 8000, 8192}) {
        SCOPED_TRACE(std::string(kernels->name) + " / " + signal.name + " / " + std::to_string(count));
        std::vector<double> x(kN);
        for (int t = 0; t < kN; ++t) x[t] = t < count - 1 ? signal.sample(t) : 0.0;
        Record(x, count);
        std::copy(State.SignalRe, State.SignalRe + kStateArraySize, re.begin());
        std::copy(State.SpectrumIm, State.SpectrumIm + kStateArraySize, im.begin());
        double sensitivity = 5.0;
        oracle::ComputeSpectrum(count, re.data(), im.data(), sensitivity);

        ComputeSpectrum();
        ASSERT_EQ(std::memcmp(State.SignalRe, re.data(), kN * sizeof(double)), 0);
        ASSERT_EQ(std::memcmp(State.SpectrumIm, im.data(), kN * sizeof(double)), 0);
        EXPECT_EQ(State.Sensitivity, sensitivity);
        ExpectTailUntouched();
      }
    }
  }
}

TEST_F(FastAgainstOracle, BitReverseAndFftOnComplexInput) {
  // The routines on their own, with an imaginary part that is not zero.
  std::mt19937 random(3);
  std::normal_distribution<double> value(0.0, 1e4);
  std::vector<double> re(kStateArraySize), im(kStateArraySize);
  for (int i = 0; i < kN; ++i) {
    re[i] = value(random);
    im[i] = value(random);
  }
  for (const SpectrumKernels* kernels : KernelsToTest()) {
    SCOPED_TRACE(kernels->name);
    UseSpectrumKernels(*kernels);
    std::vector<double> fastRe = re, fastIm = im, plainRe = re, plainIm = im;
    BitReverse(kN - 1, fastRe.data(), fastIm.data());
    oracle::BitReverse(kN - 1, plainRe.data(), plainIm.data());
    ASSERT_EQ(fastRe, plainRe);
    ASSERT_EQ(fastIm, plainIm);
    Fft(kN - 1, fastRe.data(), fastIm.data());
    oracle::Fft(kN - 1, plainRe.data(), plainIm.data());
    ASSERT_EQ(std::memcmp(fastRe.data(), plainRe.data(), kN * sizeof(double)), 0);
    ASSERT_EQ(std::memcmp(fastIm.data(), plainIm.data(), kN * sizeof(double)), 0);
  }
}

// sin or cos (cosine = true) of z in long double, reduced here first to
// |y| <= π/4 with π/2 in two parts (the first 48 bits, times a quotient of at
// most 14 bits, exact in long double), then summed as Taylor series in long
// double: neither the x87 unit's own reduction nor the Windows runtimes' long
// double sine and cosine (the 32-bit one's are off by up to a unit of a
// double) are taken as the reference.
long double SeriesSinCos(long double y, bool cosine) {
  long double term = cosine ? 1.0L : y, sum = term;
  for (int k = 1; k < 30; ++k) {
    const int a = cosine ? 2 * k - 1 : 2 * k, b = a + 1;
    term *= -y * y / (static_cast<long double>(a) * b);
    sum += term;
  }
  return sum;
}

long double ReferenceSinCos(double z, bool cosine) {
  constexpr long double kPio2Hi = 0x1.921fb54442dp+0L;
  constexpr long double kPio2Lo = 5.39030285815811905289473530345e-15L;
  const long double n = std::nearbyint(z / (kPi / 2));
  const long double y = (z - n * kPio2Hi) - n * kPio2Lo;
  const int quadrant = (static_cast<int>(std::fmod(n, 4.0L)) + 4 + (cosine ? 1 : 0)) % 4;
  switch (quadrant) {
    case 0: return SeriesSinCos(y, false);
    case 1: return SeriesSinCos(y, true);
    case 2: return -SeriesSinCos(y, false);
    default: return -SeriesSinCos(y, true);
  }
}

// The portable functions against long double arithmetic: within one unit in
// the last place over their ranges of use, and exact where the value is.
TEST(PortableMathTest, WithinOneUnitInTheLastPlace) {
  auto ulps = [](double got, long double reference) {
    const double r = static_cast<double>(reference);
    const double unit = std::nextafter(std::fabs(r), HUGE_VAL) - std::fabs(r);
    return static_cast<double>(std::fabs(got - reference) / unit);
  };
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> exponent(-700, 700), angle(-20000, 20000), small(-7, 7);
  double worst[4] = {};
  for (int i = 0; i < 200000; ++i) {
    const double x = std::exp(exponent(random));
    worst[0] = std::max(worst[0], ulps(PortableLog(x), std::log(static_cast<long double>(x))));
    const double y = exponent(random);
    worst[1] = std::max(worst[1], ulps(PortableExp(y), std::exp(static_cast<long double>(y))));
    const double z = i % 2 ? angle(random) : small(random);
    worst[2] = std::max(worst[2], ulps(PortableSin(z), ReferenceSinCos(z, false)));
    worst[3] = std::max(worst[3], ulps(PortableCos(z), ReferenceSinCos(z, true)));
  }
  std::printf("portable math, worst error in units of the last place: log %.3f exp %.3f sin %.3f cos %.3f\n",
              worst[0], worst[1], worst[2], worst[3]);
  for (double w : worst) EXPECT_LT(w, 1.0);
  EXPECT_EQ(PortableLog(1.0), 0.0);
  EXPECT_EQ(PortableExp(0.0), 1.0);
  EXPECT_EQ(PortableCos(0.0), 1.0);
  EXPECT_EQ(PortableSin(0.0), 0.0);
  EXPECT_EQ(PortableLog(0.0), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(PortableLog(-1.0)));
  EXPECT_EQ(PortableExp(800.0), HUGE_VAL);
  EXPECT_EQ(PortableExp(-800.0), 0.0);
}

// ---------------------------------------------------------------------------
// The same bits on every build: the levels of a fixed set of blocks, and the
// figures a plan judges on them, hashed bit for bit against digests made on
// the Linux build. Every preset (Linux, sanitizers, Windows x64 and x86 under
// Wine) runs this same test against the same digests. The blocks are made
// with integer arithmetic and the portable sine only, so they are the same
// words on every build too.

// splitmix64: the same sequence everywhere.
uint64_t NextWord(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// FNV-1a over the bytes of each double's bit pattern.
struct Digest {
  uint64_t value = 0xcbf29ce484222325ULL;
  void Add(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    for (int i = 0; i < 8; ++i) {
      value ^= (bits >> (8 * i)) & 0xff;
      value *= 0x100000001b3ULL;
    }
  }
};

struct DigestBlock {
  const char* name;
  int32_t count;
  double toneHz;      // the tone measured (and the analysis's stimulus)
  std::function<int64_t(int t, uint64_t& random)> word;
};

std::vector<DigestBlock> DigestBlocks() {
  auto tone = [](double hz, double amplitude, double phase) {
    return [=](int t, uint64_t&) {
      return static_cast<int64_t>(std::nearbyint(amplitude * PortableSin(2 * std::numbers::pi * hz * t / 24000 + phase)));
    };
  };
  // Noise of about 151000 words rms (near the simulated module's 15 dB SPL
  // per bin; 26.3 million words read 90 dB): four 16-bit uniform numbers
  // summed, centred, times 4.
  auto noise = [](uint64_t& random) {
    const uint64_t r = NextWord(random);
    const int64_t sum = static_cast<int64_t>((r & 0xffff) + ((r >> 16) & 0xffff) + ((r >> 32) & 0xffff) + (r >> 48));
    return 4 * (sum - 131070);
  };
  auto toneInNoise = [=](double hz, double amplitude) {
    return [=](int t, uint64_t& random) { return tone(hz, amplitude, 0.3)(t, random) + noise(random); };
  };
  return {
      {"1 kHz with harmonics in noise", 8000, 1000,
       [=](int t, uint64_t& random) {
         return tone(1000, 2.6e7, 0)(t, random) + tone(2000, 2.6e5, 1)(t, random) + tone(3000, 8e4, 2)(t, random) +
                noise(random);
       }},
      {"10037.109375 Hz in noise", 8000, 10037.109375, toneInNoise(10037.109375, 2e7)},
      {"250 Hz at 60 dB in noise", 8000, 250, toneInNoise(250, 2.6e7 * 0.0316)},
      {"440.3 Hz in noise", 8000, 440.3, toneInNoise(440.3, 1e7)},
      {"5000 Hz in noise", 8192, 5000, toneInNoise(5000, 1.5e7)},
      {"11990 Hz near the top", 8000, 11990, toneInNoise(11990, 5e6)},
      {"full-scale tone", 8000, 1500, tone(1500, 2147483647.0, 0.1)},
      {"noise alone", 8000, 1000, [=](int, uint64_t& random) { return noise(random); }},
      {"full-range white words", 8000, 1000,
       [](int, uint64_t& random) { return static_cast<int64_t>(static_cast<int32_t>(NextWord(random))); }},
      {"one-word alternation near the floor", 8000, 1000, [](int t, uint64_t&) { return t % 2 ? int64_t{1} : int64_t{-1}; }},
      {"impulse", 8000, 1000, [](int t, uint64_t&) { return t == 100 ? int64_t{2147483647} : int64_t{0}; }},
      {"full-scale square", 8000, 1000, [](int t, uint64_t&) { return (t / 12) % 2 ? int64_t{-2147483647} : int64_t{2147483647}; }},
      {"zeros", 8000, 1000, [](int, uint64_t&) { return int64_t{0}; }},
      {"short block", 3, 1000, [](int t, uint64_t&) { return int64_t{10000000} * (t + 1); }},
      {"5000 words", 5000, 3000, toneInNoise(3000, 2e7)},
  };
}

TEST_F(SpectrumTest, LevelsAndFiguresAreTheSameBitsOnEveryBuild) {
  // Digests made on the Linux build (default preset).
  const std::map<std::string, uint64_t> expected = {
      {"1 kHz with harmonics in noise", 0x8ce323762407833eULL},
      {"10037.109375 Hz in noise", 0x75b725811b1523a1ULL},
      {"250 Hz at 60 dB in noise", 0x989b7b9803aff9e4ULL},
      {"440.3 Hz in noise", 0xe36c1894ddfd4334ULL},
      {"5000 Hz in noise", 0x19b114b14b74a8adULL},
      {"11990 Hz near the top", 0x9a7a8aba1b5798f2ULL},
      {"full-scale tone", 0xafa1b3ae6bebce8fULL},
      {"noise alone", 0x648b24f2bed5d61cULL},
      {"full-range white words", 0xeac3aa44677dc372ULL},
      {"one-word alternation near the floor", 0x2c37e65a730808f1ULL},
      {"impulse", 0xbba92d2dfa728689ULL},
      {"full-scale square", 0xf8ebc9926a2cbe16ULL},
      {"zeros", 0x2f3186a21ebb9d97ULL},
      {"short block", 0x5d30b10ecd78c2c7ULL},
      {"5000 words", 0xbf1dda691ee68972ULL},
  };
  for (const DigestBlock& block : DigestBlocks()) {
    SCOPED_TRACE(block.name);
    uint64_t random = 20;
    std::vector<double> x(kN, 0.0);
    for (int t = 0; t < block.count - 1 && t < kN; ++t) {
      x[t] = 200.0 * static_cast<double>(std::clamp<int64_t>(block.word(t, random), INT32_MIN, INT32_MAX));
    }
    Record(x, block.count);
    State.BinWidth = 24000.0 / 8192;
    ComputeSpectrum();
    Digest d;
    for (int k = 0; k <= kN / 2; ++k) d.Add(State.SpectrumIm[k]);
    const ToneMeasurement tone = ToneLevelInSpectrum(State.SpectrumIm, block.count, State.BinWidth, block.toneHz);
    const DistortionMeasurement thd = HarmonicDistortionInSpectrum(State.SpectrumIm, block.count, State.BinWidth, block.toneHz);
    const ThdPlusNoiseMeasurement thdN = ThdPlusNoiseInSpectrum(State.SpectrumIm, block.count, State.BinWidth, block.toneHz);
    for (double figure : {tone.level, tone.frequency, thd.thdPercent, thdN.percent}) d.Add(figure);
    State.FullScaleVolts = 10.0;
    State.FullScaleCounts = 32768.0;
    State.TimePeak = 200.0 * 30000;
    SpectrumAnalysis analysis;
    for (int16_t mode : {0, 1}) {
      State.DistortionMode = mode;
      const std::string stimulus = std::to_string(block.toneHz);
      AnalyzeSpectrum(stimulus, analysis);
      d.Add(analysis.distortion);
      d.Add(analysis.timeLevel);
    }
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(d.value));
    std::printf("      {\"%s\", %sULL},\n", block.name, hex);
    const auto it = expected.find(block.name);
    EXPECT_TRUE(it != expected.end() && it->second == d.value) << "digest " << hex;
  }
}

TEST(BitReverseTest, SmallLengthsSwapMirroredIndices) {
  // Length 8: index i goes to the index whose three bits are reversed.
  std::vector<double> re{0, 1, 2, 3, 4, 5, 6, 7}, im{10, 11, 12, 13, 14, 15, 16, 17};
  BitReverse(7, re.data(), im.data());
  EXPECT_EQ(re, (std::vector<double>{0, 4, 2, 6, 1, 5, 3, 7}));
  EXPECT_EQ(im, (std::vector<double>{10, 14, 12, 16, 11, 15, 13, 17}));
}

}  // namespace
