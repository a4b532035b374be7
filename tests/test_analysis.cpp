#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/MeasurementState.h"
#include "dsp/Analysis.h"
#include "dsp/PortableMath.h"

namespace {

constexpr double kFloor = -94.0;

class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeasurementState();
    SetConverterConstants(State);
    State.Sensitivity = 2000.0;
    Levels(kFloor, {});
  }
  void TearDown() override { ResetMeasurementState(); }

  // Bins 0 to 4096 at `floor` except the listed ones.
  static void Levels(double floor, const std::vector<std::pair<int, double>>& bins) {
    for (int k = 0; k <= 4096; ++k) State.SpectrumIm[k] = floor;
    for (auto [bin, level] : bins) State.SpectrumIm[bin] = level;
  }

  static SpectrumAnalysis Analyze(std::string_view text, int mode = 0) {
    State.DistortionMode = static_cast<int16_t>(mode);
    SpectrumAnalysis result;
    AnalyzeSpectrum(text, result);
    return result;
  }

  static std::vector<int> Ticks(const SpectrumAnalysis& a) {
    return std::vector<int>(a.tickBins, a.tickBins + a.tickCount);
  }
};

// ---------------------------------------------------------------------------
// Peak readout

TEST_F(AnalysisTest, PeakReadout) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, double>> levels;
    double floor;
    int bin;
    const char* line;
  };
  const Case cases[] = {
      {"lower bin wins a tie, bin 99 ignored", {{99, 80}, {500, 50}, {700, 50}, {4096, 40}}, kFloor,
       500, "Max. Freq:1464.84Hz SpecAmp:  50.00 TimeAmp:-100.00 dB SPL"},
      {"no positive level gives bin 0", {{99, 80}}, kFloor, 0,
       "Max. Freq:   0.00Hz SpecAmp:   0.00 TimeAmp:-100.00 dB SPL"},
      {"all zero (before the first recording)", {}, 0.0, 0,
       "Max. Freq:   0.00Hz SpecAmp:   0.00 TimeAmp:-100.00 dB SPL"},
      {"bin 100 is searched", {{100, 0.5}}, kFloor, 100,
       "Max. Freq: 292.97Hz SpecAmp:   0.50 TimeAmp:-100.00 dB SPL"},
      {"bin 4096 is searched, halves round away from zero", {{4096, 12.375}}, kFloor, 4096,
       "Max. Freq:12000.00Hz SpecAmp:  12.38 TimeAmp:-100.00 dB SPL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Levels(c.floor, c.levels);
    SpectrumAnalysis a = Analyze("");
    EXPECT_EQ(a.peakBin, c.bin);
    EXPECT_EQ(a.peakLine.View(), c.line);
    EXPECT_FALSE(a.hasDistortionLine);
    EXPECT_EQ(a.tickCount, 0);
  }
}

TEST_F(AnalysisTest, TimeLevelFromTheTimePeak) {
  // 32768 sample units are 10 V: 10 / 2000 / 0.00002 = 250, 47.96 dB.
  State.TimePeak = 32768;
  EXPECT_EQ(Analyze("").peakLine.View(),
            "Max. Freq:   0.00Hz SpecAmp:   0.00 TimeAmp:  47.96 dB SPL");
  EXPECT_NEAR(VoltsToDbSpl(10.0), 20 * std::log10(250.0), 1e-12);
  EXPECT_EQ(VoltsToDbSpl(0.0), -100.0);
}

// ---------------------------------------------------------------------------
// Harmonic distortion

TEST_F(AnalysisTest, ThdAt1000HzTakesElevenHarmonics) {
  // Harmonic 2 at -20 dB (10 %), harmonic 3 at -30 dB (3.16 %), the rest at
  // the floor, 174 dB down: THD = sqrt(100 + 10) = 10.49 %.
  Levels(kFloor, {{341, 80}, {682, 60}, {1023, 50}});
  SpectrumAnalysis a = Analyze("1000");
  EXPECT_EQ(a.stimulusBin, 341);
  ASSERT_TRUE(a.hasDistortionLine);
  EXPECT_EQ(a.distortionLine.View(),
            "         Freq: 999.02Hz SpecAmp:  80.00dB SPL (THD:   10.49% Bins:11)");
  EXPECT_EQ(Ticks(a), (std::vector<int>{682, 1023, 1364, 1705, 2046, 2387, 2728, 3069, 3410, 3751,
                                        4092}));
  EXPECT_NEAR(State.DistortionSum, std::sqrt(110.0), 1e-9);
  EXPECT_EQ(State.DistortionCount, 11);
  EXPECT_EQ(a.distortion, State.DistortionSum);
  // The last term added was harmonic 12's, at the floor: 10^(-174/20)·100.
  EXPECT_NEAR(State.DistortionTerm, 100 * std::pow(10.0, -174.0 / 20), 1e-18);
}

TEST_F(AnalysisTest, ThdHarmonicCountByStimulusBin) {
  struct Case {
    const char* text;
    int bin;
    std::vector<int> ticks;
    const char* line;
  };
  const Case cases[] = {
      {"5997.0703125", 2047, {4094},
       "         Freq:5997.07Hz SpecAmp: -94.00dB SPL (THD:  100.00% Bins:1)"},
      {"6000", 2048, {}, "         Freq:6000.00Hz SpecAmp: -94.00 (No THD available)"},
      {"12001", 4096, {}, "         Freq:12000.00Hz SpecAmp: -94.00 (No THD available)"},
      {"0", 0, std::vector<int>(20, 0),
       "         Freq:   0.00Hz SpecAmp: -94.00dB SPL (THD:  447.21% Bins:20)"},
      {"-1", 0, std::vector<int>(20, 0),  // -0.34 bins rounds to bin 0
       "         Freq:   0.00Hz SpecAmp: -94.00dB SPL (THD:  447.21% Bins:20)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SpectrumAnalysis a = Analyze(c.text);
    EXPECT_EQ(a.stimulusBin, c.bin);
    ASSERT_TRUE(a.hasDistortionLine);
    EXPECT_EQ(a.distortionLine.View(), c.line);
    EXPECT_EQ(Ticks(a), c.ticks);
  }
}

TEST_F(AnalysisTest, ThdOnTheZerosBeforeTheFirstRecording) {
  Levels(0.0, {});
  SpectrumAnalysis a = Analyze("1000");
  EXPECT_NEAR(a.distortion, 100 * std::sqrt(11.0), 1e-9);
  EXPECT_EQ(a.distortionLine.View(),
            "         Freq: 999.02Hz SpecAmp:   0.00dB SPL (THD:  331.66% Bins:11)");
}

// ---------------------------------------------------------------------------
// Total distortion of the 30 largest bins

// A stimulus at bin s at 80 dB with a skirt of 70 dB on bins s - 4 to s + 4,
// and thirty 40 dB peaks at bins 100, 200, ..., 3000 (each 1 % of the
// stimulus).
void StimulusWithSkirtAndPeaks(int s) {
  for (int k = 0; k <= 4096; ++k) State.SpectrumIm[k] = kFloor;
  for (int k = s - 4; k <= s + 4; ++k) State.SpectrumIm[k] = 70;
  State.SpectrumIm[s] = 80;
  for (int m = 1; m <= 30; ++m) State.SpectrumIm[100 * m] = 40;
}

std::vector<int> PeakBins(int first, int last) {
  std::vector<int> bins;
  for (int m = first; m <= last; ++m) bins.push_back(100 * m);
  return bins;
}

TEST_F(AnalysisTest, TdcMasksTheNeighbourhoodOnlyForStimulusBins5To29) {
  struct Case {
    const char* text;
    int bin;
    int masked;  // -999 entries left in PeakMaskSpectrum
    std::vector<int> ticks;
    const char* line;
  };
  // Masked (5 to 29): every position 1 to 30 ends up holding one of the 30
  // peaks, TDC = sqrt(30) %. Not masked (4, 30): positions inside the
  // neighbourhood keep their own skirt level, because position r itself is
  // always the starting candidate: s = 4 keeps 7 × 70 dB and 80 dB
  // (sqrt(7·1000 + 10000 + 22) = 130.47 %), s = 30 keeps 4 × 70 dB and 80 dB
  // at positions 26 to 30 (sqrt(25 + 4000 + 10000) = 118.43 %).
  const Case cases[] = {
      {"11.71875", 4, 0, PeakBins(1, 22),
       "         Freq:  11.72Hz SpecAmp:  80.00dB SPL (TDC:  130.47% Bins:30)"},
      {"14.6484375", 5, 9, PeakBins(1, 30),
       "         Freq:  14.65Hz SpecAmp:  80.00dB SPL (TDC:    5.48% Bins:30)"},
      {"58.59375", 20, 9, PeakBins(1, 30),
       "         Freq:  58.59Hz SpecAmp:  80.00dB SPL (TDC:    5.48% Bins:30)"},
      {"84.9609375", 29, 9, PeakBins(1, 30),
       "         Freq:  84.96Hz SpecAmp:  80.00dB SPL (TDC:    5.48% Bins:30)"},
      {"87.890625", 30, 0, PeakBins(1, 25),
       "         Freq:  87.89Hz SpecAmp:  80.00dB SPL (TDC:  118.43% Bins:30)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    StimulusWithSkirtAndPeaks(c.bin);
    SpectrumAnalysis a = Analyze(c.text, 1);
    EXPECT_EQ(a.stimulusBin, c.bin);
    EXPECT_EQ(a.distortionLine.View(), c.line);
    EXPECT_EQ(Ticks(a), c.ticks);
    EXPECT_EQ(std::count(State.PeakMaskSpectrum, State.PeakMaskSpectrum + kStateArraySize, -999.0),
              c.masked);
    EXPECT_EQ(State.DistortionCount, 30);
  }
}

// The selection written out as plainly as possible: 30 full scans.
struct PlainTdc {
  std::vector<double> entries;
  std::vector<int> ticks;
  double sum = 0;
};

PlainTdc PlainTotalDistortion(int s) {
  PlainTdc t;
  t.entries.assign(State.SpectrumIm, State.SpectrumIm + kStateArraySize);
  std::vector<double>& p = t.entries;
  if (s > 4 && s < 30) {
    for (int i = s - 4; i <= s + 4; ++i) p[i] = -999.0;
  }
  for (int r = 1; r <= 30; ++r) {
    double best = p[r];
    int bestBin = 0;
    for (int j = r; j <= 4095; ++j) {
      if (p[j] > best && (j < s - 4 || j > s + 4)) {
        best = p[j];
        bestBin = j;
      }
    }
    if (bestBin > 0) {
      std::swap(p[r], p[bestBin]);
      t.ticks.push_back(bestBin);
    }
  }
  for (int r = 1; r <= 30; ++r) {
    double term = p[r] - State.SpectrumIm[s];
    term = PortableExp(term / 20 * PortableLog(10.0));
    term = term * 100;
    t.sum = t.sum + term * term;
  }
  t.sum = std::sqrt(t.sum);
  return t;
}

TEST_F(AnalysisTest, TdcSelectionMatchesThirtyPlainScans) {
  // Coarse random levels make many ties; stimulus bins around the masking
  // limits, inside the first 30 positions, and at the top end.
  std::mt19937 random(17);
  for (int shape = 0; shape < 6; ++shape) {
    std::uniform_int_distribution<int> level(0, shape < 3 ? 6 : 200);
    for (int s : {0, 1, 3, 4, 5, 12, 26, 29, 30, 31, 34, 35, 341, 4090, 4095, 4096}) {
      SCOPED_TRACE("shape " + std::to_string(shape) + " stimulus bin " + std::to_string(s));
      for (int k = 0; k <= 4096; ++k) State.SpectrumIm[k] = kFloor + level(random) * 0.5;
      if (shape % 3 == 1) {  // rising levels: every bin beats the ones before
        for (int k = 0; k <= 4096; ++k) State.SpectrumIm[k] = kFloor + k * 0.01;
      }
      if (shape % 3 == 2) {  // large levels at the first positions
        for (int k = 1; k <= 40; ++k) State.SpectrumIm[k] = 100 - (k % 7);
      }
      const PlainTdc expected = PlainTotalDistortion(s);
      SpectrumAnalysis a = Analyze(std::to_string(s * State.BinWidth), 1);
      ASSERT_EQ(a.stimulusBin, s);
      EXPECT_EQ(Ticks(a), expected.ticks);
      EXPECT_EQ(State.DistortionSum, expected.sum);
      EXPECT_TRUE(std::equal(expected.entries.begin(), expected.entries.end(),
                             State.PeakMaskSpectrum));
    }
  }
}

// ---------------------------------------------------------------------------
// Stimulus text

TEST(StimulusText, ChannelTwoWinsWhenBothAreLatched) {
  EXPECT_EQ(ChooseStimulusText(true, "1000", true, "2000"), "2000");
  EXPECT_EQ(ChooseStimulusText(true, "1000", false, "2000"), "1000");
  EXPECT_EQ(ChooseStimulusText(false, "1000", true, "2000"), "2000");
  EXPECT_EQ(ChooseStimulusText(false, "1000", false, "2000"), "");
}

TEST_F(AnalysisTest, TextBreakingTheRealRuleUsesItsDigits) {
  // "12.5x" reads as 125: bin 125 / 2.9296875 = 42.67, rounded 43.
  SpectrumAnalysis a = Analyze("12.5x");
  EXPECT_EQ(a.stimulusBin, 43);
  EXPECT_EQ(a.distortionLine.View().substr(0, 21), "         Freq: 125.98");
  // "1000 " (trailing blank) reads as 1000.
  EXPECT_EQ(Analyze("1000 ").stimulusBin, 341);
}

TEST_F(AnalysisTest, NoDistortionLineForEmptyOrOutOfRangeStimulus) {
  // Bins below 0 or above 4096 (-10 Hz, 12002 Hz, a huge value, a digit
  // string read past the rule) are treated as an empty text: no line, no
  // ticks, and the distortion values of the last analysis stay.
  for (int mode : {0, 1}) {
    for (const char* text : {"", "-10", "12002", "1e300", "-1e300", "99999x"}) {
      SCOPED_TRACE(std::string(text) + " mode " + std::to_string(mode));
      State.DistortionSum = 12.5;
      State.DistortionCount = 3;
      SpectrumAnalysis a = Analyze(text, mode);
      EXPECT_FALSE(a.hasDistortionLine);
      EXPECT_EQ(a.distortionLine.length, 0);
      EXPECT_EQ(a.tickCount, 0);
      EXPECT_EQ(State.DistortionSum, 12.5);
      EXPECT_EQ(State.DistortionCount, 3);
    }
  }
}

TEST(PowerPosTest, TenToTheY) {
  EXPECT_NEAR(PowerPos(10, 2), 100.0, 1e-12);
  EXPECT_NEAR(PowerPos(10, -0.5), 1 / std::sqrt(10.0), 1e-15);
}

}  // namespace
