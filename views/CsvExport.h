// The result tables as CSV text.
#pragma once

#include <string>
#include <string_view>

#include "core/CsvText.h"
#include "core/MeasurementState.h"

// Header rows of the two tables.
extern const char* const kFftCsvHeader;    // "frequency_hz,level_db_spl"
extern const char* const kSweepCsvHeader;  // "frequency_hz,level_db_spl,difference_db"

// The numbers and fields are written by core/CsvText.h.

// The FFT table: the header row, then one row per bin 0 to 4095 with the
// bin's frequency (bin x BinWidth) and its level. Rows end with "\n".
std::string FftTableCsv(const MeasurementState& state);

// The multifrequency table: the header row, then one row for each entry the
// table lists (from entry 0 up to entry SweepResultCount, ending before an
// entry with frequency -1), with the stored frequency in Hz (0 for a click),
// the level and the difference SweepReferenceLevel - level, unrounded.
std::string SweepTableCsv(const MeasurementState& state);
