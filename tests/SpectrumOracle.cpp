/*
 * Turns samples into dB levels with plain loops. ComputeSpectrum fixes the order of the steps: the
 * window goes on first, BitReverse must run before Fft, whose butterflies expect reordered input,
 * and the magnitudes then replace the imaginary parts. The order of operations inside a formula
 * decides its last bits, so it is part of the result.
 */
#include "tests/SpectrumOracle.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "dsp/PortableMath.h"

namespace oracle {

void ApplyHannWindow(int16_t count, double* samples) {
  int n = count;
  for (int i = 0; i < n; ++i) {
    double angle = (i - 1) * 6.283185307179586477 / n;
    samples[i] = samples[i] * ((1 - PortableCos(angle)) / 2);
  }
}

// Needs last + 1 to be a power of two. For 8 elements j runs 1, 5, 3, 7, 2, 6, 4; swapping only
// when i < j keeps a pair from being swapped back.
void BitReverse(int16_t last, double* re, double* im) {
  int n = last + 1;
  int j = 1;
  for (int i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(re[i - 1], re[j - 1]);
      std::swap(im[i - 1], im[j - 1]);
    }
    int k = n / 2;
    while (k < j) {
      j = j - k;
      k = static_cast<int>(std::nearbyint(k / 2.0));
    }
    j = j + k;
  }
}

double RealPower(double x, double y) {
  if (x == 0) return 0;
  return PortableExp(y * PortableLog(x));
}

void Fft(int16_t last, double* re, double* im) {
  int n = last + 1;
  int m = static_cast<int>(std::nearbyint(std::log(static_cast<double>(n)) / std::log(2.0)));
  for (int l = 1; l <= m; ++l) {
    int le = static_cast<int>(std::nearbyint(RealPower(2, l)));
    int le1 = le / 2;
    double ur = 1;
    double ui = 0;
    double wr = PortableCos(std::numbers::pi / le1);
    double wi = -PortableSin(std::numbers::pi / le1);
    for (int j = 0; j < le1; ++j) {
      for (int a = j; a < n; a += le) {
        int b = a + le1;
        double tr = re[b] * ur - im[b] * ui;
        double ti = re[b] * ui + im[b] * ur;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] = re[a] + tr;
        im[a] = im[a] + ti;
      }
      // The new ui needs the real part from before this rotation.
      double old = ur;
      ur = old * wr - ui * wi;
      ui = old * wi + ui * wr;
    }
  }
  for (int i = 0; i < n; ++i) {
    re[i] = re[i] / n;
    im[i] = im[i] / n;
  }
}

double SpectrumToDbSpl(double x, double& sensitivity) {
  sensitivity = 2000.0;
  double r = x / sensitivity / 0.00002;
  // Keeps zero away from the logarithm; r = 1 gives 0 dB, and the scale drops from -60 straight to
  // -100 here.
  if (r < 0.001) return -100;
  return 20 * PortableLog(r) / std::numbers::ln10;
}

void ComputeSpectrum(int32_t sampleCount, double* re, double* im, double& sensitivity) {
  for (int i = 0; i < kPoints; ++i) im[i] = 0;
  ApplyHannWindow(static_cast<int16_t>(sampleCount), re);
  BitReverse(kPoints - 1, re, im);
  Fft(kPoints - 1, re, im);
  for (int k = 0; k < kPoints; ++k) im[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
  // Bins above 4096 keep their plain magnitudes in im.
  for (int k = 0; k <= kPoints / 2; ++k) {
    im[k] = SpectrumToDbSpl(im[k] * 1.414 * 1.5 / 4295000, sensitivity) + 6;
  }
}

}  // namespace oracle
