/*
 * Turns the stored spectrum and sweep results into CSV, one row per table line, taking values from
 * the state and not from the formatted text.
 */
#include "views/CsvExport.h"

#include "views/ResultTables.h"

const char* const kFftCsvHeader = "frequency_hz,level_db_spl";
const char* const kSweepCsvHeader = "frequency_hz,level_db_spl,difference_db";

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
    // Neither rounded nor narrowed to 16 bits, unlike the listed table: reference 90 and level
    // 84.5 give 5.5 here, 6 there.
    AppendCsvNumber(csv, state.SweepReferenceLevel - entry.Level);
    csv += '\n';
  }
  return csv;
}
