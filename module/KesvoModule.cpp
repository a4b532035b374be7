// The C entry points of the simulated module's device library. They
// keep one SimulatedModule for the process, read the calibration file named
// by KV_Initialize, and, when the settings ask for it, log every call with its
// arguments and payload bytes, one line per call.
//
// Callers use the library from one thread at a time. No entry point lets an
// exception out, and every one is safe to call before KV_Initialize and after
// KV_Close (the module then refuses functions and hands out zeros).

#include <cstdio>
#include <string>

#include "device/KesvoDevice.h"
#include "module/ModuleSettings.h"
#include "module/SimulatedModule.h"

namespace {

using kesvo_module::LogTarget;
using kesvo_module::SimulatedModule;

// Names the library in its messages on stderr.
#if defined(_WIN32)
constexpr const char* kLibraryName = "KESVODLL";
#else
constexpr const char* kLibraryName = "libKESVODLL";
#endif

SimulatedModule& Module() {
  static SimulatedModule module;
  return module;
}

// The call log: stderr, a file (appended to, flushed after every line), or
// nothing.
class CallLog {
 public:
  void Open(const kesvo_module::ModuleSettings& settings) {
    Close();
    if (settings.log == LogTarget::Stderr) {
      file_ = stderr;
    } else if (settings.log == LogTarget::File) {
      // Binary: the same bytes, "\n" line ends, on every system.
      file_ = std::fopen(settings.logPath.c_str(), "ab");
      owned_ = file_ != nullptr;
      if (!file_) {
        std::fprintf(stderr, "%s: cannot open the call log %s\n", kLibraryName,
                     settings.logPath.c_str());
      }
    }
  }
  void Close() {
    if (owned_) std::fclose(file_);
    file_ = nullptr;
    owned_ = false;
  }
  bool Active() const { return file_ != nullptr; }
  void Write(const std::string& line) {
    if (!file_) return;
    std::fprintf(file_, "%s\n", line.c_str());
    std::fflush(file_);
  }

 private:
  std::FILE* file_ = nullptr;
  bool owned_ = false;
};

CallLog& Log() {
  static CallLog log;
  return log;
}

// Bytes as hex, "00 00 80 3F"; after the first 256 the rest is only counted.
std::string Hex(const unsigned char* bytes, int count) {
  constexpr int kMaxShown = 256;
  if (!bytes) return "null";
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  int shown = count < kMaxShown ? count : kMaxShown;
  for (int i = 0; i < shown; ++i) {
    if (i) text += ' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  if (count > shown) text += " ... (" + std::to_string(count) + " bytes)";
  return text;
}

std::string Int(int value) { return std::to_string(value); }

}  // namespace

extern "C" {

KV_EXPORT int KV_CALL KV_Initialize(const unsigned char* lengthPrefixedPath) {
  try {
    std::string path;
    if (lengthPrefixedPath) {
      path.assign(reinterpret_cast<const char*>(lengthPrefixedPath + 1), lengthPrefixedPath[0]);
    }
    kesvo_module::ParsedSettings parsed = kesvo_module::ReadCalibrationFile(path);
    for (const std::string& warning : parsed.warnings) {
      std::fprintf(stderr, "%s: %s\n", kLibraryName, warning.c_str());
    }
    Module().Open(parsed.settings);
    Log().Open(parsed.settings);
    if (Log().Active()) {
      int length = lengthPrefixedPath ? lengthPrefixedPath[0] : 0;
      Log().Write("KV_Initialize length=" + Int(length) + " path=" +
                  Hex(lengthPrefixedPath ? lengthPrefixedPath + 1 : nullptr, length) + " -> 0");
    }
    return 0;
  } catch (...) {
    return -1;
  }
}

KV_EXPORT int KV_CALL KV_Close(void) {
  try {
    Log().Write("KV_Close -> 0");
    Log().Close();
    Module().Close();
    return 0;
  } catch (...) {
    return -1;
  }
}

KV_EXPORT const char* KV_CALL KV_DLLVer(void) {
  try {
    const char* text = Module().VersionText();
    if (Log().Active()) {
      Log().Write(text ? "KV_DLLVer -> " + Int(static_cast<int>(std::char_traits<char>::length(text))) +
                             " bytes"
                       : "KV_DLLVer -> null");
    }
    return text;
  } catch (...) {
    return nullptr;
  }
}

KV_EXPORT int KV_CALL KV_PutByteArray(const unsigned char* bytes, int count) {
  try {
    int staged = Module().StagePayload(bytes, count);
    if (Log().Active()) {
      Log().Write("KV_PutByteArray count=" + Int(count) + " bytes=" +
                  (count > 0 ? Hex(bytes, count) : std::string("-")) + " -> " + Int(staged));
    }
    return staged;
  } catch (...) {
    return -1;
  }
}

KV_EXPORT int KV_CALL KV_DSPFuncTx(int function, int payloadLength) {
  try {
    int result = Module().StartFunction(function, payloadLength);
    if (Log().Active()) {
      Log().Write("KV_DSPFuncTx function=" + Int(function) + " length=" + Int(payloadLength) +
                  " -> " + Int(result));
    }
    return result;
  } catch (...) {
    return -1;
  }
}

KV_EXPORT int KV_CALL KV_DSPFuncRx(int function) {
  try {
    int bytes = Module().ResultBytes(function);
    if (Log().Active()) {
      Log().Write("KV_DSPFuncRx function=" + Int(function) + " -> " + Int(bytes));
    }
    return bytes;
  } catch (...) {
    return 0;
  }
}

KV_EXPORT int KV_CALL KV_GetIntArray(int32_t* words, int count) {
  try {
    int written = Module().FetchWords(words, count);
    if (Log().Active()) {
      std::string line = "KV_GetIntArray count=" + Int(count) + " -> " + Int(written);
      if (written > 0) {
        line += " first=";
        for (int i = 0; i < written && i < 4; ++i) {
          if (i) line += ' ';
          line += Int(words[i]);
        }
      }
      Log().Write(line);
    }
    return written;
  } catch (...) {
    return -1;
  }
}

}  // extern "C"
