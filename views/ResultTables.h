// The lines of the two result tables, as plain text.
#pragma once

#include <string>
#include <vector>

#include "core/MeasurementState.h"

constexpr int kFftTableLines = kLastLevelBin;  // bins 0 to 4095
extern const char* const kSweepTableHeader;

// One line of the FFT table: frequency of bin i and its level.
std::string FftTableLine(int bin, Real binWidth, Real level);

// One line of the multifrequency table for a store entry.
std::string SweepTableLine(const SweepEntry& entry, int16_t referenceLevel);

// Number of store entries the multifrequency table lists: entries 0 up to
// SweepResultCount, ending before the first entry with frequency -1, never
// beyond the store's last entry.
int SweepTableEntryCount(const MeasurementState& state);

// All lines of each table from the measurement state.
std::vector<std::string> FftTableLines(const MeasurementState& state);
std::vector<std::string> SweepTableLines(const MeasurementState& state);
