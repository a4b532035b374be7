/*
 * Formats the stored spectrum and sweep results as table lines, with separate functions for one
 * line and the whole list. SweepTableEntryCount decides how many sweep entries are listed, and the
 * CSV export relies on it for matching rows.
 */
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
    // Rounding the quotient sends ties to the even multiple of 5: 1002.5 gives 200.5, then 200, so
    // 1000.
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

int SweepTableEntryCount(const MeasurementState& state) {
  int count = 0;
  // The stored count is the last index, inclusive: 0 lists one entry, -1 none. The size check
  // comes before the entry is read.
  while (count <= state.SweepResultCount && count < kSweepEntries &&
         state.SweepResults[count].Frequency != -1) {
    ++count;
  }
  return count;
}

std::vector<std::string> SweepTableLines(const MeasurementState& state) {
  std::vector<std::string> lines{kSweepTableHeader};
  int count = SweepTableEntryCount(state);
  for (int j = 0; j < count; ++j) {
    lines.push_back(SweepTableLine(state.SweepResults[j], state.SweepReferenceLevel));
  }
  return lines;
}
