// The result tables as CSV text.
#pragma once

#include <string>
#include <string_view>

#include "core/MeasurementState.h"

// Header rows of the two tables.
extern const char* const kFftCsvHeader;    // "frequency_hz,level_db_spl"
extern const char* const kSweepCsvHeader;  // "frequency_hz,level_db_spl,difference_db"

// Appends a number in its shortest text that reads back as the same double,
// with "." as the decimal point whatever the locale ("2.9296875", "-94",
// "0.30000000000000004"); a negative zero is written as "0".
void AppendCsvNumber(std::string& out, double value);
// The same number as a text of its own.
std::string CsvNumberText(double value);

// Appends a text field: as it is, or quoted when it holds a comma, a quote or
// a line break, its quotes doubled.
void AppendCsvField(std::string& out, std::string_view text);

// The FFT table: the header row, then one row per bin 0 to 4095 with the
// bin's frequency (bin x BinWidth) and its level. Rows end with "\n".
std::string FftTableCsv(const MeasurementState& state);

// The multifrequency table: the header row, then one row for each entry the
// table lists (from entry 0 up to entry SweepResultCount, ending before an
// entry with frequency -1), with the stored frequency in Hz (0 for a click),
// the level and the difference SweepReferenceLevel - level, unrounded.
std::string SweepTableCsv(const MeasurementState& state);
