/*
 * Turns the stimulus settings and the working directory into the bytes the device library takes.
 * SendOutputState reads levels and switches from the shared State, sets each indicator from the
 * computed amplitude, then packs both amplitudes into TxBuffer and sends them. State.AudioANC is
 * dereferenced on the way, so it must point to the window first.
 */
#include "core/DeviceConnection.h"

#include <cmath>
#include <cstring>

#include "core/MeasurementState.h"
#include "core/Numbers.h"
#include "core/Platform.h"
#include "core/ShownText.h"
#include "core/WidePath.h"
#include "core/WindowControls.h"
#include "device/DeviceLibrary.h"

const char* CalibrationFileSuffix() {
#if defined(_WIN32)
  return "\\Sample020_CalibrationModule.OUT";
#else
  return "/Sample020_CalibrationModule.OUT";
#endif
}

bool DeviceDirectoryText(const std::string& workDir, std::string& text) {
#if defined(_WIN32)
  return AnsiText(workDir, text);
#else
  text = workDir;
  return true;
#endif
}

std::string NoDeviceDirectoryText(const std::string& calibrationPath) {
  return "The module cannot be given its calibration path " + ShownText(calibrationPath) +
         ": the folder's name has characters outside the system's ANSI code page. Start the program "
         "from a folder whose name has none.";
}

std::array<unsigned char, 256> CalibrationPathArgument(const std::string& workDir) {
  std::string path = workDir + CalibrationFileSuffix();
  // The length has to fit the one byte in front; 255 path bytes and that byte fill the 256-byte
  // array exactly.
  if (path.size() > static_cast<size_t>(kMaxCalibrationPathBytes)) {
    path.resize(kMaxCalibrationPathBytes);
  }
  std::array<unsigned char, 256> argument{};
  argument[0] = static_cast<unsigned char>(path.size());
  std::memcpy(argument.data() + 1, path.data(), path.size());
  return argument;
}

float OutputAmplitude(int level, bool on) {
  if (!on) return 0.0f;
  int capped = level > kIntensityCapDb ? kIntensityCapDb : level;
  // Level 90 gives 1.0, 70 gives 0.1, and 100 is capped to 1.0 as well.
  return static_cast<float>(std::pow(10.0, (capped - kIntensityCapDb) / 20.0));
}

namespace {

void PutSingle(unsigned char* bytes, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Shifting puts the low byte first whatever the host's byte order: 1.0f, bits 0x3F800000,
  // becomes 00 00 80 3F.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace

void SendOutputState() {
  MeasurementState& s = State;
  float a1 = OutputAmplitude(s.Level1, s.Out1On);
  ShowOutputIndicator(1, a1 > 0.0f);
  float a2 = OutputAmplitude(s.Level2, s.Out2On);
  ShowOutputIndicator(2, a2 > 0.0f);

  // Channel 1 takes bytes 0 to 3 and channel 2 bytes 4 to 7, the 8 bytes sent below.
  PutSingle(s.TxBuffer, a1);
  PutSingle(s.TxBuffer + 4, a2);
  Device.KV_PutByteArray(s.TxBuffer, 8);
  Device.KV_DSPFuncTx(KV_FUNC_OUTPUT_AMPLITUDES, 8);

  int byteCount = Device.KV_DSPFuncRx(KV_FUNC_OUTPUT_AMPLITUDES);
  // Bytes become 4-byte words, so 8 bytes give 2; zero or a negative count skips the fetch.
  double words = RoundHalfEven(byteCount / 4.0);
  if (words > 0) {
    // The read-back is not used; it is fetched only as far as the buffer holds.
    int count = words > kRxBufferWords ? kRxBufferWords : static_cast<int>(words);
    Device.KV_GetIntArray(s.RxBuffer, count);
  }
}

void ShowOutputIndicator(int channel, bool on) {
  WindowControls& window = *State.AudioANC;
  const ChannelControlIds& controls = window.ChannelControls(channel);
  if (on) {
    window.SetVisible(controls.idleIndicator, false);
    window.SetVisible(controls.litIndicator, true);
  } else {
    window.SetVisible(controls.idleIndicator, true);
    window.SetVisible(controls.litIndicator, false);
  }
}

std::string DeviceVersionText(const char* versionPointer) {
  if (!versionPointer) return std::string();
  size_t length = 0;
  // The limit is tested before the byte is read, so text without a terminator is read for 255
  // bytes at most.
  while (length < static_cast<size_t>(kMaxVersionTextBytes) && versionPointer[length] != '\0') {
    ++length;
  }
  return std::string(versionPointer, length);
}

void ShowDeviceVersion() {
  CurrentPlatform().ShowMessage(DeviceVersionText(Device.KV_DLLVer()));
}
