#include "dsp/Analysis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/Numbers.h"
#include "core/TextRules.h"
#include "dsp/PortableMath.h"
#include "dsp/Spectrum.h"

namespace {

constexpr int kPeakFirstBin = 100;
constexpr int kFirstHarmonic = 2;
constexpr int kLastHarmonic = 21;
constexpr int kNeighbourhood = 4;      // bins either side of the stimulus bin
constexpr int kTdcRounds = 30;
constexpr int kTdcLastBin = 4095;
constexpr int kMaskFirstStimulus = 5;  // masking applies to stimulus bins 5 to 29
constexpr int kMaskLastStimulus = 29;
constexpr Real kMaskLevel = -999.0;

void Append(ReadoutLine& line, std::string_view text) {
  const size_t room = sizeof line.text - static_cast<size_t>(line.length);
  const size_t n = std::min(text.size(), room);
  std::memcpy(line.text + line.length, text.data(), n);
  line.length += static_cast<int>(n);
}

// FormatFixed's text (width 7, 2 decimals).
void AppendFixed(ReadoutLine& line, Real value) {
  const size_t room = sizeof line.text - static_cast<size_t>(line.length);
  const size_t n = FormatFixedTo(line.text + line.length, room, value, 7, 2);
  line.length += static_cast<int>(std::min(n, room));
}

void AppendDecimal(ReadoutLine& line, int value) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  Append(line, std::string_view(digits, end - digits));
}

void AddTick(SpectrumAnalysis& result, int bin) {
  if (result.tickCount < static_cast<int>(std::size(result.tickBins))) {
    result.tickBins[result.tickCount++] = bin;
  }
}

// Largest level of bins 100 to 4096, the lowest bin on ties; only a level
// above 0 counts. Same result as one ascending scan that takes a level only
// when it is strictly greater than the best so far, but the maximum is found
// first with independent accumulators (no chain through the running best).
void FindPeak(SpectrumAnalysis& result) {
  const Real* level = State.SpectrumIm;
  Real lane[4] = {0, 0, 0, 0};
  int i = kPeakFirstBin;
  for (; i + 4 <= kLastLevelBin + 1; i += 4) {
    for (int l = 0; l < 4; ++l) lane[l] = level[i + l] > lane[l] ? level[i + l] : lane[l];
  }
  Real peak = 0;
  for (Real v : lane) peak = v > peak ? v : peak;
  for (; i <= kLastLevelBin; ++i) peak = level[i] > peak ? level[i] : peak;
  result.peakLevel = peak;
  result.peakBin = 0;
  if (peak > 0) {
    for (int b = kPeakFirstBin; b <= kLastLevelBin; ++b) {
      if (level[b] == peak) {
        result.peakBin = b;
        break;
      }
    }
  }
}

Real DistortionPercent(Real levelDifference) {
  State.DistortionTerm = levelDifference;
  State.DistortionTerm = PowerPos(10, State.DistortionTerm / 20);
  State.DistortionTerm = State.DistortionTerm * 100;
  return State.DistortionTerm;
}

void StartDistortionLine(SpectrumAnalysis& result, int s) {
  ReadoutLine& line = result.distortionLine;
  Append(line, "         Freq:");
  AppendFixed(line, s * State.BinWidth);
  Append(line, "Hz SpecAmp:");
  AppendFixed(line, State.SpectrumIm[s]);
}

void FinishDistortionLine(SpectrumAnalysis& result, std::string_view kind) {
  ReadoutLine& line = result.distortionLine;
  Append(line, "dB SPL (");
  Append(line, kind);
  Append(line, ": ");
  AppendFixed(line, State.DistortionSum);
  Append(line, "% Bins:");
  AppendDecimal(line, State.DistortionCount);
  Append(line, ")");
}

void HarmonicDistortion(SpectrumAnalysis& result, int s) {
  const Real* level = State.SpectrumIm;
  State.DistortionCount = 0;
  State.DistortionSum = 0;
  for (int k = kFirstHarmonic; k <= kLastHarmonic; ++k) {
    const Real harmonic = static_cast<Real>(s) * k;
    if (harmonic < kLastLevelBin) {
      const int h = static_cast<int>(harmonic);
      ++State.DistortionCount;
      const Real term = DistortionPercent(level[h] - level[s]);
      State.DistortionSum = State.DistortionSum + term * term;
      AddTick(result, h);
    }
  }
  StartDistortionLine(result, s);
  if (State.DistortionCount > 0) {
    State.DistortionSum = std::sqrt(State.DistortionSum);
    FinishDistortionLine(result, "THD");
  } else {
    Append(result.distortionLine, " (No THD available)");
  }
}

// A candidate of the TDC selection: its level and bin. `Before` is the order
// in which an ascending scan that keeps only strictly greater levels prefers
// them: the higher level, and on equal levels the lower bin.
struct Candidate {
  Real level;
  int bin;
};

bool Before(const Candidate& a, const Candidate& b) {
  return a.level > b.level || (a.level == b.level && a.bin < b.bin);
}

// The selection of steps "move the 30 largest entries to positions 1 to 30":
// round r takes the first strictly largest entry of positions r to 4095
// outside the stimulus neighbourhood, if it beats position r's own entry,
// and exchanges the two. Scanning 4000 bins 30 times would cost about 120000
// comparisons; instead the bins from 31 on (which only ever serve as
// candidates) are reduced once to their 31 best candidates in `Before`
// order, and each round looks at positions r to 30 directly and at the head
// of that sorted list. Every exchange into the list's range takes the list's
// head out and puts the entry from position r back in at the exchanged bin,
// in order. At most 30 heads are taken, so at least one of the 31 original
// candidates stays in the list, and every bin never in the list comes after
// it in `Before` order: the list's head is always the best candidate of
// bins 31 to 4095, exactly as the full scan would find it.
class TdcSelection {
 public:
  TdcSelection(Real* entries, int s) : entries_(entries), s_(s) {}

  void Run(SpectrumAnalysis& result) {
    CollectTail();
    for (int r = 1; r <= kTdcRounds; ++r) {
      Real best = entries_[r];
      int bestBin = 0;
      for (int j = r; j <= kTdcRounds; ++j) {
        if (entries_[j] > best && !Excluded(j)) {
          best = entries_[j];
          bestBin = j;
        }
      }
      if (count_ > 0 && list_[0].level > best) bestBin = list_[0].bin;
      if (bestBin > 0) {
        if (bestBin > kTdcRounds) TakeHead(entries_[r]);
        std::swap(entries_[r], entries_[bestBin]);
        AddTick(result, bestBin);
      }
    }
  }

 private:
  static constexpr int kTailFirst = kTdcRounds + 1;
  static constexpr int kListSize = kTdcRounds + 1;

  bool Excluded(int j) const { return j >= s_ - kNeighbourhood && j <= s_ + kNeighbourhood; }

  // The kListSize best candidates of bins 31 to 4095, best first. A level
  // that is not a number is never greater than anything, so it never counts.
  // Bins come in ascending order, so once the list is full a level enters
  // only when it is strictly above the list's last level; a block of eight
  // bins whose largest level is not is skipped at once.
  void CollectTail() {
    count_ = 0;
    constexpr int kBlock = 8;
    int j = kTailFirst;
    for (; j + kBlock - 1 <= kTdcLastBin; j += kBlock) {
      if (count_ == kListSize) {
        Real largest = -HUGE_VAL;
        for (int l = 0; l < kBlock; ++l) largest = entries_[j + l] > largest ? entries_[j + l] : largest;
        if (!(largest > list_[kListSize - 1].level)) continue;
      }
      for (int l = 0; l < kBlock; ++l) Consider(j + l);
    }
    for (; j <= kTdcLastBin; ++j) Consider(j);
  }

  void Consider(int j) {
    const Real level = entries_[j];
    if (Excluded(j) || std::isnan(level)) return;
    const Candidate c{level, j};
    if (count_ == kListSize && !Before(c, list_[count_ - 1])) return;
    Insert(c);
  }

  // Sorted insertion; the last entry drops out when the list is full.
  void Insert(const Candidate& c) {
    int at = count_ < kListSize ? count_++ : kListSize - 1;
    while (at > 0 && Before(c, list_[at - 1])) {
      list_[at] = list_[at - 1];
      --at;
    }
    list_[at] = c;
  }

  // The head moves to position r; position r's entry takes the head's bin.
  void TakeHead(Real fromR) {
    const int bin = list_[0].bin;
    std::move(list_ + 1, list_ + count_, list_);
    --count_;
    if (!std::isnan(fromR)) {
      ++count_;  // room is there: the head just left
      int at = count_ - 1;
      const Candidate c{fromR, bin};
      while (at > 0 && Before(c, list_[at - 1])) {
        list_[at] = list_[at - 1];
        --at;
      }
      list_[at] = c;
    }
  }

  Real* entries_;
  int s_;
  Candidate list_[kListSize];
  int count_ = 0;
};

void TotalDistortion(SpectrumAnalysis& result, int s) {
  Real* entries = State.PeakMaskSpectrum;
  std::memcpy(entries, State.SpectrumIm, sizeof State.PeakMaskSpectrum);
  if (s >= kMaskFirstStimulus && s <= kMaskLastStimulus) {
    std::fill(entries + s - kNeighbourhood, entries + s + kNeighbourhood + 1, kMaskLevel);
  }
  TdcSelection(entries, s).Run(result);

  State.DistortionCount = 0;
  State.DistortionSum = 0;
  for (int r = 1; r <= kTdcRounds; ++r) {
    ++State.DistortionCount;
    const Real term = DistortionPercent(entries[r] - State.SpectrumIm[s]);
    State.DistortionSum = State.DistortionSum + term * term;
  }
  State.DistortionSum = std::sqrt(State.DistortionSum);
  StartDistortionLine(result, s);
  FinishDistortionLine(result, "TDC");
}

}  // namespace

Real VoltsToDbSpl(Real v) { return LevelDbSpl(v, State.Sensitivity); }

Real PowerPos(Real x, Real y) { return PortableExp(y * PortableLog(x)); }

std::string_view ChooseStimulusText(bool checkBox1, std::string_view edit1Text, bool checkBox2,
                                    std::string_view edit3Text) {
  std::string_view text;
  if (checkBox1) text = edit1Text;
  if (checkBox2) text = edit3Text;
  return text;
}

void AnalyzeSpectrum(std::string_view stimulusText, SpectrumAnalysis& result) {
  result = SpectrumAnalysis{};

  FindPeak(result);
  result.timeLevel = VoltsToDbSpl(State.TimePeak * State.FullScaleVolts / State.FullScaleCounts);
  ReadoutLine& peakLine = result.peakLine;
  Append(peakLine, "Max. Freq:");
  AppendFixed(peakLine, result.peakBin * State.BinWidth);
  Append(peakLine, "Hz SpecAmp:");
  AppendFixed(peakLine, result.peakLevel);
  Append(peakLine, " TimeAmp:");
  AppendFixed(peakLine, result.timeLevel);
  Append(peakLine, " dB SPL");

  if (stimulusText.empty()) return;
  const Real frequency = ReadRealText(stimulusText).value;
  const Real bin = RoundHalfEven(frequency / State.BinWidth);
  // Levels exist for bins 0 to 4096 only: a bin outside them (or no number
  // at all) is treated like an empty text.
  if (!(bin >= 0 && bin <= kLastLevelBin)) return;
  const int s = static_cast<int>(bin);
  result.stimulusBin = s;
  result.hasDistortionLine = true;
  if (State.DistortionMode == 0) {
    HarmonicDistortion(result, s);
  } else {
    TotalDistortion(result, s);
  }
  result.stimulusLevel = State.SpectrumIm[s];
  result.distortion = State.DistortionSum;
  result.distortionCount = State.DistortionCount;
}
