// The one set of process-wide measurement values that every part shares.
#pragma once

#include <cstdint>
#include <string>

class WindowControls;

// A measured or computed quantity. The state's real format is held in double
// precision, which meets every accuracy the analysis and readouts need.
using Real = double;

constexpr int kFftPoints = 8192;             // points of the transform
constexpr int kLastLevelBin = kFftPoints / 2;  // levels exist for bins 0 to 4096
constexpr int kStateArraySize = 8201;        // indices 0 to 8200
constexpr int kSweepEntries = 301;      // indices 0 to 300
constexpr int kTxBufferBytes = 40000;
constexpr int kRxBufferWords = 10000;

struct SweepEntry {
  Real Frequency = 0;  // Hz; 0 marks a click stimulus, -1 ends the list
  Real Level = 0;      // dB SPL
};

struct MeasurementState {
  // The main window, through the operations the non-window code needs.
  WindowControls* AudioANC = nullptr;
  // Result of the window's load check of the device library; null on failure.
  void* DeviceLibHandle = nullptr;

  double FullScaleCounts = 0;  // sample value at full scale (32768 after show)
  double FullScaleVolts = 0;   // volts at full scale (10 after show)
  Real SampleRate = 0;         // Hz
  int32_t FftSize = 0;
  Real BinWidth = 0;           // Hz per spectrum bin
  std::string WorkDir;         // current directory when the window was shown
  double Sensitivity = 0;      // V/Pa

  Real Freq1 = 0, Freq2 = 0;   // stimulus frequencies, Hz
  int16_t Level1 = 0, Level2 = 0;  // stimulus intensities, dB
  bool Out1On = false, Out2On = false;
  int16_t Preset1 = 0, Preset2 = 0;
  bool Updating = false;

  int32_t SampleCount = 0;     // words in the last recorded block
  Real TimePeak = 0;           // largest absolute time sample, sample units
  int16_t DistortionMode = 0;  // 0 harmonic (THD), 1 total of major peaks (TDC)
  Real DistortionSum = 0;
  int16_t DistortionCount = 0;
  Real DistortionTerm = 0;

  int32_t SpectrumZoom = 0;
  int32_t TimeZoom = 0;
  int32_t AnchorBin = 0;
  int32_t SweepResultCount = 0;
  int16_t SweepReferenceLevel = 0;

  // The large arrays start on cache-line boundaries so the transform's vector
  // loads never straddle two lines.
  // Recorded samples, then windowed samples, then the transform's real part.
  alignas(64) Real SignalRe[kStateArraySize] = {};
  // Transform's imaginary part, then magnitudes, then levels in dB SPL.
  alignas(64) Real SpectrumIm[kStateArraySize] = {};
  // Working copy of SpectrumIm for the TDC analysis.
  alignas(64) Real PeakMaskSpectrum[kStateArraySize] = {};
  // The samples of the last recording that received a block, kept apart from
  // the transform's working array so the time plot can show them on every
  // repaint (same index rules as the samples in SignalRe).
  alignas(64) Real RecordedSamples[kStateArraySize] = {};

  SweepEntry SweepResults[kSweepEntries] = {};
  unsigned char TxBuffer[kTxBufferBytes] = {};
  int32_t RxBuffer[kRxBufferWords] = {};
};

// The single instance for the life of the process.
extern MeasurementState State;

// Sets the converter's constants, as the window does when it is shown: full
// scale (32768 counts, 10 V), the sample rate (24000 Hz), the transform's
// size and the width of a spectrum bin (24000 / 8192 Hz).
void SetConverterConstants(MeasurementState& state);

// Puts every member back to its process-start value (zero, empty, false);
// for tests, which run many sessions in one process.
void ResetMeasurementState();
