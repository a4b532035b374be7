#include "views/ResultTables.h"

#include "core/Numbers.h"

const char* const kSweepTableHeader = "Results From Multifrquency Sweep: ";

std::string FftTableLine(int bin, Real binWidth, Real level) {
  std::string line = FormatFixed(bin * binWidth);
  line += " Hz  ";
  line += FormatFixed(level);
  line += "dB SPL";
  return line;
}

std::string SweepTableLine(const SweepEntry& entry, int16_t referenceLevel) {
  std::string line;
  if (entry.Frequency == 0) {
    line = "Click    ";
  } else {
    line = FormatFixedText(RoundHalfEven(entry.Frequency / 5) * 5, 5, 0);
    line += " Hz ";
  }
  line += "  ";
  line += FormatFixedText(entry.Level, 6, 2);
  line += " dB SPL   Dif:";
  // The difference is held as a 16-bit whole number.
  auto difference = static_cast<int16_t>(RoundToInt32(referenceLevel - entry.Level));
  line += FormatFixedText(difference, 6, 0);
  line += " dB";
  return line;
}

std::vector<std::string> FftTableLines(const MeasurementState& state) {
  std::vector<std::string> lines;
  lines.reserve(kFftTableLines);
  for (int i = 0; i < kFftTableLines; ++i) {
    lines.push_back(FftTableLine(i, state.BinWidth, state.SpectrumIm[i]));
  }
  return lines;
}

std::vector<std::string> SweepTableLines(const MeasurementState& state) {
  std::vector<std::string> lines{kSweepTableHeader};
  // The list ends after entry SweepResultCount or before the first entry with
  // frequency -1; it never reads beyond the store's last entry.
  for (int16_t j = 0; j <= state.SweepResultCount && j < kSweepEntries; ++j) {
    const SweepEntry& entry = state.SweepResults[j];
    if (entry.Frequency == -1) break;
    lines.push_back(SweepTableLine(entry, state.SweepReferenceLevel));
  }
  return lines;
}
