#include "views/CsvExport.h"

#include <charconv>

#include "views/ResultTables.h"

const char* const kFftCsvHeader = "frequency_hz,level_db_spl";
const char* const kSweepCsvHeader = "frequency_hz,level_db_spl,difference_db";

void AppendCsvNumber(std::string& out, double value) {
  if (value == 0) value = 0;  // no "-0"
  // Shortest round-trip text; to_chars ignores the locale.
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
}

std::string CsvNumberText(double value) {
  std::string text;
  AppendCsvNumber(text, value);
  return text;
}

void AppendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string FftTableCsv(const MeasurementState& state) {
  std::string csv = kFftCsvHeader;
  csv += '\n';
  csv.reserve(kFftTableLines * 32);
  for (int i = 0; i < kFftTableLines; ++i) {
    AppendCsvNumber(csv, i * state.BinWidth);
    csv += ',';
    AppendCsvNumber(csv, state.SpectrumIm[i]);
    csv += '\n';
  }
  return csv;
}

std::string SweepTableCsv(const MeasurementState& state) {
  std::string csv = kSweepCsvHeader;
  csv += '\n';
  // The same entries as the listed table.
  int count = SweepTableEntryCount(state);
  for (int j = 0; j < count; ++j) {
    const SweepEntry& entry = state.SweepResults[j];
    AppendCsvNumber(csv, entry.Frequency);
    csv += ',';
    AppendCsvNumber(csv, entry.Level);
    csv += ',';
    AppendCsvNumber(csv, state.SweepReferenceLevel - entry.Level);
    csv += '\n';
  }
  return csv;
}
