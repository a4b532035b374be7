/*
 * Runs numbered functions on staged payload bytes and holds one result for reading back. The path
 * is open, stage, start, then query the byte count and fetch words. The reported byte count is
 * kept apart from the stored words, so settings can make them disagree. Tone phases and noise
 * continue from one recording to the next until the module is opened again.
 */
#include "module/SimulatedModule.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "device/KesvoDevice.h"

namespace kesvo_module {

namespace {

// Bytes 00 00 80 3F give 0x3F800000, which SingleFromBits turns into 1.0.
uint32_t LittleEndian32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

float SingleFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A version text of exactly `length` bytes: the digits 0 to 9 repeated, so
// that where a reader cuts it can be seen at a glance.
std::string DigitText(int32_t length) {
  std::string text(static_cast<size_t>(length), '0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('0' + i % 10);
  return text;
}

constexpr int kAmplitudePayload = 2 * 4;
constexpr int kFrequencyPayload = 4;

}  // namespace

SimulatedModule::SimulatedModule() : version_(settings_.version) {}

void SimulatedModule::Open(const ModuleSettings& settings) {
  settings_ = settings;
  signal_.Reset(settings);
  version_ = settings.versionLength ? DigitText(*settings.versionLength) : settings.version;
  staged_.clear();
  resultFunction_ = 0;
  resultBytes_ = 0;
  resultWords_.clear();
  open_ = true;
}

void SimulatedModule::Close() {
  open_ = false;
  staged_ = {};
  resultFunction_ = 0;
  resultBytes_ = 0;
  resultWords_ = {};
}

// The pointer refers to version_'s own buffer, so it must not be kept across another Open, which
// reassigns the text.
const char* SimulatedModule::VersionText() const {
  return settings_.nullVersion ? nullptr : version_.c_str();
}

int SimulatedModule::StagePayload(const unsigned char* bytes, int count) {
  if (!open_) return -1;
  if (count <= 0) {
    staged_.clear();
    return 0;
  }
  if (!bytes) return -1;
  int kept = std::min(count, kMaxPayloadBytes);
  staged_.assign(bytes, bytes + kept);
  return kept;
}

int SimulatedModule::StartFunction(int function, int payloadLength) {
  // Cleared before any check, so even a refused function discards the previous result.
  resultFunction_ = 0;
  resultBytes_ = 0;
  resultWords_.clear();
  if (!open_) return -1;

  // Both the stated length and the bytes actually staged must suffice; extra bytes are ignored,
  // and the staged bytes remain for later functions.
  auto payload = [&](int needed) {
    return payloadLength >= needed && staged_.size() >= static_cast<size_t>(needed);
  };
  switch (function) {
    case KV_FUNC_OUTPUT_AMPLITUDES:
      if (!payload(kAmplitudePayload)) return -1;
      SetAmplitudes(staged_.data());
      break;
    case KV_FUNC_FREQUENCY_CH1:
    case KV_FUNC_FREQUENCY_CH2:
      if (!payload(kFrequencyPayload)) return -1;
      signal_.SetFrequency(function - KV_FUNC_FREQUENCY_CH1, LittleEndian32(staged_.data()));
      break;
    case KV_FUNC_RECORD_MIC1:
    case KV_FUNC_RECORD_MIC2:
      Record(function - KV_FUNC_RECORD_MIC1);
      break;
    default:
      return -1;
  }
  resultFunction_ = function;
  return 0;
}

void SimulatedModule::SetAmplitudes(const unsigned char* payload) {
  for (int channel = 0; channel < kChannels; ++channel) {
    uint32_t bits = LittleEndian32(payload + 4 * channel);
    signal_.SetAmplitude(channel, SingleFromBits(bits));
    // Keeps the received bits, not the limited amplitude: 2.0 plays as 1.0 but reads back as
    // 0x40000000.
    resultWords_.push_back(static_cast<int32_t>(bits));
  }
  resultBytes_ = settings_.readbackBytes;
}

void SimulatedModule::Record(int microphone) {
  int words = settings_.blockBytes / 4;
  resultWords_.resize(static_cast<size_t>(words));
  // Runs even when the words are overwritten below, so phases and noise advance as they would
  // without the fault.
  signal_.Generate(microphone, resultWords_.data(), words);
  if (settings_.faultWords != FaultWords::Off) {
    int32_t fill = settings_.faultWords == FaultWords::Minimum
                       ? std::numeric_limits<int32_t>::min()
                       : std::numeric_limits<int32_t>::max();
    std::fill(resultWords_.begin(), resultWords_.end(), fill);
  }
  // Changes only the reported count; the words held still follow blockBytes.
  resultBytes_ = settings_.recordByteCount.value_or(settings_.blockBytes);
}

int SimulatedModule::ResultBytes(int function) const {
  return function != 0 && function == resultFunction_ ? resultBytes_ : 0;
}

int SimulatedModule::FetchWords(int32_t* words, int count) const {
  if (count <= 0) return 0;
  if (!words) return -1;
  size_t total = static_cast<size_t>(count);
  // With 2 words held and a count of 8000, 2 are copied and 7998 become zero.
  size_t copied = std::min(total, resultWords_.size());
  std::copy_n(resultWords_.data(), copied, words);
  std::fill(words + copied, words + total, 0);
  return count;
}

}  // namespace kesvo_module
