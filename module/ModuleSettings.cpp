/*
 * Turns calibration text of "key = value" lines into module settings plus a list of warnings.
 * Reading starts from default settings; each line is trimmed, split at its first '=', looked up in
 * a table of keys, and handed to that key's apply function, which checks the value and stores it.
 * A line that cannot be used changes nothing and adds one numbered warning, so reading goes on to
 * the end of the text. The file reader wraps the text reader: it limits how much is read and puts
 * the path in front of each warning.
 */
#include "module/ModuleSettings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace kesvo_module {

namespace {

// '\n' is absent because lines are already split on it; '\r' is here so that files with "\r\n"
// line ends read the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A piece of the file quoted in a warning: at most 40 characters, anything
// unprintable shown as '?'.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kMaxShown = 40;
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    quoted += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  if (text.size() > kMaxShown) quoted += "...";
  quoted += '"';
  return quoted;
}

// A number read whole with std::from_chars; an optional leading '+' is
// allowed.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  // std::from_chars takes a leading '-' but no '+', so the plus is removed by hand. The second
  // sign test is needed because "+-5" would otherwise read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  T value{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // Empty text and numbers too large for T come back as an error; stop != end refuses trailing
  // characters, as in "12dB".
  if (error != std::errc() || stop != end) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    // std::from_chars also accepts "inf" and "nan". A NaN would pass the range test in ParseReal,
    // since both of its comparisons are false.
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

std::optional<double> ParseReal(std::string_view text, double low, double high) {
  auto value = ParseNumber<double>(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

// Reads in 64 bits so that a value such as 3000000000 is refused by the range test and not
// wrapped. The cast is exact only while low and high themselves fit in 32 bits.
std::optional<int32_t> ParseInt32(std::string_view text, int64_t low, int64_t high) {
  auto value = ParseNumber<int64_t>(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return static_cast<int32_t>(*value);
}

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// One setting: its key, the form of its value as told in a warning, and how
// the value is applied. `apply` returns false for a value it cannot use.
struct Setting {
  std::string_view key;
  std::string_view form;
  // Must leave the settings untouched when it returns false: the default, or the value from an
  // earlier line, then stays in force.
  bool (*apply)(std::string_view value, ModuleSettings& settings);
};

// Mic is the zero-based index into microphones, so key mic1_gain_db uses ApplyGain<0>.
template <int Mic>
bool ApplyGain(std::string_view value, ModuleSettings& s) {
  auto v = ParseReal(value, kMinGainDb, kMaxGainDb);
  if (v) s.microphones[Mic].gainDb = *v;
  return v.has_value();
}

template <int Mic>
bool ApplyRolloff(std::string_view value, ModuleSettings& s) {
  auto v = ParseReal(value, 0.0, kMaxRolloffHz);
  if (v) s.microphones[Mic].rolloffHz = *v;
  return v.has_value();
}

// The form texts spell out the limits by hand, so a changed limit constant needs its text here
// changed too.
const Setting kSettings[] = {
    {"mic1_gain_db", "a number from -100 to 40", ApplyGain<0>},
    {"mic1_rolloff_hz", "a number from 0 to 1000000", ApplyRolloff<0>},
    {"mic2_gain_db", "a number from -100 to 40", ApplyGain<1>},
    {"mic2_rolloff_hz", "a number from 0 to 1000000", ApplyRolloff<1>},
    {"noise_db_spl", "a number from -200 to 120",
     [](std::string_view value, ModuleSettings& s) {
       auto v = ParseReal(value, kMinNoiseDbSpl, kMaxNoiseDbSpl);
       if (v) s.noiseDbSpl = *v;
       return v.has_value();
     }},
    {"distortion", "a number from 0 to 100",
     [](std::string_view value, ModuleSettings& s) {
       auto v = ParseReal(value, 0.0, kMaxDistortion);
       if (v) s.distortion = *v;
       return v.has_value();
     }},
    {"seed", "a whole number from 0 to 18446744073709551615",
     [](std::string_view value, ModuleSettings& s) {
       // The type is the range check: a minus sign or a value above the 64-bit maximum fails in
       // ParseNumber.
       auto v = ParseNumber<uint64_t>(value);
       if (v) s.seed = *v;
       return v.has_value();
     }},
    {"block_bytes", "a whole number from 0 to 1048576",
     [](std::string_view value, ModuleSettings& s) {
       auto v = ParseInt32(value, 0, kMaxBlockBytes);
       if (v) s.blockBytes = *v;
       return v.has_value();
     }},
    {"version", "any text",
     [](std::string_view value, ModuleSettings& s) {
       s.version.assign(value);
       return true;
     }},
    {"record_byte_count", "off or a 32-bit whole number",
     [](std::string_view value, ModuleSettings& s) {
       // "off" clears a value that an earlier line may have set.
       if (value == "off") {
         s.recordByteCount.reset();
         return true;
       }
       auto v = ParseInt32(value, kInt32Min, kInt32Max);
       if (v) s.recordByteCount = *v;
       return v.has_value();
     }},
    {"readback_bytes", "a 32-bit whole number",
     [](std::string_view value, ModuleSettings& s) {
       auto v = ParseInt32(value, kInt32Min, kInt32Max);
       if (v) s.readbackBytes = *v;
       return v.has_value();
     }},
    {"fault_words", "off, min or max",
     [](std::string_view value, ModuleSettings& s) {
       if (value == "off") s.faultWords = FaultWords::Off;
       else if (value == "min") s.faultWords = FaultWords::Minimum;
       else if (value == "max") s.faultWords = FaultWords::Maximum;
       else return false;
       return true;
     }},
    {"version_length", "off or a whole number from 0 to 1000000",
     [](std::string_view value, ModuleSettings& s) {
       if (value == "off") {
         s.versionLength.reset();
         return true;
       }
       auto v = ParseInt32(value, 0, kMaxVersionLength);
       if (v) s.versionLength = *v;
       return v.has_value();
     }},
    {"null_version", "0 or 1",
     [](std::string_view value, ModuleSettings& s) {
       if (value != "0" && value != "1") return false;
       s.nullVersion = value == "1";
       return true;
     }},
    {"log", "off, stderr or a file path",
     [](std::string_view value, ModuleSettings& s) {
       // Refusing an empty value here keeps the rule that LogTarget::File comes with a non-empty
       // logPath.
       if (value.empty()) return false;
       if (value == "off") {
         s.log = LogTarget::Off;
       } else if (value == "stderr") {
         s.log = LogTarget::Stderr;
       } else {
         s.log = LogTarget::File;
         s.logPath.assign(value);
       }
       return true;
     }},
};

// Applies one line; returns the reason when the line cannot be used.
std::optional<std::string> ApplyLine(std::string_view line, ModuleSettings& settings) {
  // Only the first '=' splits the line, so "log = out=1.txt" gives the path "out=1.txt".
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "no '=' in the line";
  std::string_view key = Trim(line.substr(0, equals));
  std::string_view value = Trim(line.substr(equals + 1));
  if (key.empty()) return "no key before '='";
  for (const Setting& setting : kSettings) {
    if (setting.key != key) continue;
    if (setting.apply(value, settings)) return std::nullopt;
    return "bad value " + Quoted(value) + " for " + std::string(key) + " (" +
           std::string(setting.form) + ")";
  }
  return "unknown key " + Quoted(key);
}

}  // namespace

// Lines apply in order, so when a key is repeated the last usable value wins.
ParsedSettings ParseCalibration(std::string_view text) {
  ParsedSettings parsed;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so that the number in a warning matches
    // the line in the file.
    ++lineNumber;
    std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // On a last line with no '\n', newline is npos and newline + 1 would wrap to 0, leaving the
    // text unshortened and the loop endless.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

    line = Trim(line);
    // '#' starts a comment only at the front of a line; in "seed = 5 # x" it belongs to the value,
    // which is then refused.
    if (line.empty() || line.front() == '#') continue;
    if (auto reason = ApplyLine(line, parsed.settings)) {
      parsed.warnings.push_back("line " + std::to_string(lineNumber) + ": " + *reason +
                                "; line ignored");
    }
  }
  return parsed;
}

// A file that cannot be opened gives the default settings, outside the Windows case below without
// a warning.
ParsedSettings ReadCalibrationFile(const std::string& path) {
  ParsedSettings parsed;
  // A path with a zero byte in it names no file.
  if (path.find('\0') != std::string::npos) return parsed;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
#if defined(_WIN32)
    // Windows refuses to open a directory (or a file it denies us), where
    // POSIX opens a directory and then fails to read it: the same message.
    if (errno == EACCES) parsed.warnings.push_back(path + ": cannot be read; defaults used");
#endif
    return parsed;
  }

  // One byte more than the limit, so that a file of exactly the limit can be told from a larger
  // one.
  std::string contents(kMaxCalibrationFileBytes + 1, '\0');
  std::size_t size = std::fread(contents.data(), 1, contents.size(), file);
  // Must be asked before fclose, after which the stream may no longer be used.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    parsed.warnings.push_back(path + ": cannot be read; defaults used");
    return parsed;
  }
  bool tooLarge = size > kMaxCalibrationFileBytes;
  contents.resize(tooLarge ? kMaxCalibrationFileBytes : size);

  parsed = ParseCalibration(contents);
  // Runs before the size warning is added, because that one already carries the path.
  for (std::string& warning : parsed.warnings) warning = path + ": " + warning;
  if (tooLarge) {
    parsed.warnings.push_back(path + ": larger than " + std::to_string(kMaxCalibrationFileBytes) +
                              " bytes; only the first " +
                              std::to_string(kMaxCalibrationFileBytes) + " bytes are read");
  }
  return parsed;
}

}  // namespace kesvo_module
