#include "plan/TestPlan.h"

#include <cmath>
#include <cstdint>

#include "core/CsvText.h"
#include "core/DeviceConnection.h"
#include "core/FileStore.h"
#include "core/ShownText.h"
#include "core/TextRules.h"
#include "plan/PlanChecks.h"
#include "plan/PlanText.h"
#include "stimulus/ChannelControls.h"

namespace {

class Parser {
 public:
  Parser(TestPlan& plan, PlanError& error) : plan_(plan), error_(error) {}

  bool Parse(std::string_view text) {
    plan_ = TestPlan{};
    // A byte order mark is not part of the first statement.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int line = 0;
    size_t start = 0;
    while (start < text.size()) {
      ++line;
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view content = text.substr(start, end - start);
      start = end + 1;
      line_ = line;
      // The line ending (LF or CR LF) is not part of the line.
      if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
      if (content.find('\r') != std::string_view::npos) {
        return Fail("a line ends with CR alone: line ends must be LF or CR LF");
      }
      if (content.size() > kMaxPlanLineBytes) {
        return Fail("line longer than " + std::to_string(kMaxPlanLineBytes) + " bytes");
      }
      if (!CheckCharacters(content) || !Statement(TrimPlanText(content))) return false;
    }
    lastLine_ = line;
    return Finish();
  }

 private:
  bool Fail(std::string message) {
    error_.line = line_;
    error_.message = std::move(message);
    return false;
  }

  bool CheckCharacters(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c == 0) return Fail("NUL byte");
      if ((c < 0x20 && c != '\t') || c == 0x7F) {
        return Fail("control character " + std::to_string(c) + " in the line");
      }
      const Utf8Char character = NextUtf8Char(s, i);
      if (!character.valid) return Fail("not UTF-8 text");
      i += character.length;
    }
    return true;
  }

  bool Statement(std::string_view s) {
    if (s.empty() || s.front() == '#') return true;
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos) return Fail("unknown statement " + QuotedPlanText(s) + " (no \":\")");
    const std::string_view head = TrimPlanText(s.substr(0, colon));
    const std::string_view rest = TrimPlanText(s.substr(colon + 1));
    if (head == "plan") return PlanName(rest);
    if (head == "report") return Report(rest);
    if (head == "unit reports") return UnitReports(rest);
    if (head == "on fail") return OnFail(rest);
    if (head == "step") return Step(rest);
    if (head == "chn1" || head == "chn2") return ChannelSetting(head == "chn1" ? 1 : 2, rest);
    if (head == "record") return Record(rest);
    if (head == "sweep") return Sweep(rest);
    if (head.substr(0, 7) == "expect " || head.substr(0, 7) == "expect\t") {
      return Expect(TrimPlanText(head.substr(7)), rest);
    }
    return Fail("unknown statement " + QuotedPlanText(head));
  }

  bool PlanName(std::string_view name) {
    if (!plan_.name.empty() || !plan_.steps.empty()) {
      return Fail("\"plan:\" must come once, before the first step");
    }
    if (name.empty()) return Fail("the plan needs a name after \"plan:\"");
    plan_.name = name;
    return true;
  }

  // "report: FILE" and "on fail: stop": once each, before the first step.
  bool BeforeSteps(const char* statement, bool& seen) {
    if (seen || !plan_.steps.empty()) {
      return Fail(std::string("\"") + statement + "\" must come once, before the first step");
    }
    seen = true;
    return true;
  }

  bool Report(std::string_view file) {
    if (!BeforeSteps("report:", hasReport_)) return false;
    if (file.empty()) return Fail("the results log's file name is missing after \"report:\"");
    plan_.report = file;
    return true;
  }

  bool UnitReports(std::string_view what) {
    if (!BeforeSteps("unit reports:", hasUnitReports_)) return false;
    const size_t comma = what.rfind(',');
    if (comma != std::string_view::npos && TrimPlanText(what.substr(comma + 1)) == "failed only") {
      plan_.unitReportsFailedOnly = true;
      what = TrimPlanText(what.substr(0, comma));
    }
    if (what.empty()) return Fail("the folder is missing after \"unit reports:\"");
    plan_.unitReports = what;
    return true;
  }

  bool OnFail(std::string_view what) {
    if (!BeforeSteps("on fail:", hasOnFail_)) return false;
    if (what != "stop") return Fail("expected \"on fail: stop\", not " + QuotedPlanText(what));
    plan_.stopOnFail = true;
    return true;
  }

  bool Step(std::string_view name) {
    if (plan_.name.empty()) return Fail("\"plan:\" must come before the first step");
    if (!EndStep()) return false;
    if (name.empty()) return Fail("the step needs a name after \"step:\"");
    PlanStep step;
    step.line = line_;
    step.name = name;
    plan_.steps.push_back(std::move(step));
    hasAction_ = false;
    return true;
  }

  // The step before the next one (or the end) must have recorded or swept.
  bool EndStep() {
    if (plan_.steps.empty() || hasAction_) return true;
    error_.line = plan_.steps.back().line;
    error_.message = "step " + QuotedPlanText(plan_.steps.back().name) + " has no \"record:\" or \"sweep:\"";
    return false;
  }

  bool Finish() {
    line_ = lastLine_ > 0 ? lastLine_ : 1;
    if (plan_.steps.empty()) return Fail("the plan has no steps");
    if (!EndStep()) return false;
    for (const PlanStep& step : plan_.steps) {
      if (!step.expectations.empty()) return true;
    }
    return Fail("the plan checks nothing: it has no \"expect\" line");
  }

  PlanStep* CurrentStep(const char* statement) {
    if (plan_.steps.empty()) {
      Fail(std::string("\"") + statement + "\" must be inside a step");
      return nullptr;
    }
    return &plan_.steps.back();
  }

  bool ChannelSetting(int channel, std::string_view rest) {
    PlanStep* step = CurrentStep(channel == 1 ? "chn1:" : "chn2:");
    if (!step) return false;
    if (hasAction_) return Fail("settings come before the step's \"record:\" or \"sweep:\"");
    PlanChannelSetting setting;
    setting.channel = channel;
    if (rest.empty()) return Fail("nothing to set after \"chn" + std::to_string(channel) + ":\"");
    size_t start = 0;
    while (start <= rest.size()) {
      size_t comma = rest.find(',', start);
      if (comma == std::string_view::npos) comma = rest.size();
      if (!ChannelPart(TrimPlanText(rest.substr(start, comma - start)), setting)) return false;
      start = comma + 1;
    }
    const int ch = channel - 1;
    if (!setting.frequencyText.empty()) {
      tones_.frequencyKnown[ch] = true;
      tones_.frequency[ch] = ReadRealText(setting.frequencyText).value;
    }
    if (setting.setsLatch) {
      tones_.latch[ch] = setting.latched ? PlanTones::Latch::On : PlanTones::Latch::Off;
    }
    step->settings.push_back(std::move(setting));
    return true;
  }

  bool ChannelPart(std::string_view part, PlanChannelSetting& setting) {
    if (part == "on" || part == "off") {
      if (setting.setsLatch) return Fail("\"on\" or \"off\" stated twice");
      setting.setsLatch = true;
      setting.latched = part == "on";
      return true;
    }
    PlanWords words;
    if (!SplitPlanWords(part, words) || words.count != 2) {
      if (words.count == 1) return Fail("missing unit after " + QuotedPlanText(part) + ": \"Hz\" or \"dB\"");
      return Fail("expected \"<frequency> Hz\", \"<intensity> dB\", \"on\" or \"off\", not " +
                  QuotedPlanText(part));
    }
    const std::string_view number = words.word[0], unit = words.word[1];
    if (unit == "Hz") {
      if (!setting.frequencyText.empty()) return Fail("frequency stated twice");
      double value;
      if (!Number(number, value)) return false;
      uint32_t hertz;
      if (value < kLowestFrequency) {
        return Fail("frequency " + std::string(number) + " Hz is below " +
                    CsvNumberText(kLowestFrequency) + " Hz");
      }
      if (!FrequencyCommandValue(value, hertz)) {
        return Fail("frequency " + std::string(number) + " Hz is too high");
      }
      setting.frequencyText = number;
      return true;
    }
    if (unit == "dB") {
      if (!setting.levelText.empty()) return Fail("intensity stated twice");
      int level = 0;
      for (char c : number) {
        if (c < '0' || c > '9' || level > kIntensityCapDb) {
          return Fail("intensity must be a whole number from 0 to " +
                      std::to_string(kIntensityCapDb) + " dB, not " + QuotedPlanText(number));
        }
        level = level * 10 + (c - '0');
      }
      if (level > kIntensityCapDb) {
        return Fail("intensity must be a whole number from 0 to " + std::to_string(kIntensityCapDb) +
                    " dB, not " + QuotedPlanText(number));
      }
      setting.levelText = number;
      return true;
    }
    return Fail("unit must be \"Hz\" or \"dB\", not " + QuotedPlanText(unit));
  }

  // "mic1" or "mic2".
  bool Microphone(std::string_view text, int& microphone) {
    if (text == "mic1" || text == "mic2") {
      microphone = text == "mic1" ? 1 : 2;
      return true;
    }
    return Fail("expected \"mic1\" or \"mic2\", not " + QuotedPlanText(text));
  }

  bool StartAction(const char* statement) {
    if (!CurrentStep(statement)) return false;
    if (hasAction_) return Fail("a step records or sweeps once");
    hasAction_ = true;
    return true;
  }

  bool Record(std::string_view rest) {
    if (!StartAction("record:")) return false;
    PlanStep& step = plan_.steps.back();
    step.action = PlanStep::Action::Record;
    return Microphone(rest, step.microphone);
  }

  bool Sweep(std::string_view rest) {
    if (!StartAction("sweep:")) return false;
    PlanStep& step = plan_.steps.back();
    step.action = PlanStep::Action::Sweep;
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return Fail("expected \"sweep: chn1, mic1\" (channel, microphone)");
    const std::string_view channel = TrimPlanText(rest.substr(0, comma));
    if (channel != "chn1" && channel != "chn2") {
      return Fail("expected \"chn1\" or \"chn2\", not " + QuotedPlanText(channel));
    }
    step.sweepChannel = channel == "chn1" ? 1 : 2;
    // The runner switches the other channel's output off before the sweep
    // and, for channel 2, latches it; the sweep puts back what it changed.
    tones_.latch[step.sweepChannel == 1 ? 1 : 0] = PlanTones::Latch::Off;
    if (step.sweepChannel == 2) tones_.latch[1] = PlanTones::Latch::On;
    return Microphone(TrimPlanText(rest.substr(comma + 1)), step.microphone);
  }

  // A number by the real text rule, finite.
  bool Number(std::string_view text, double& value) {
    std::string message;
    return ReadPlanNumber(text, value, message) || Fail(std::move(message));
  }

  bool Expect(std::string_view what, std::string_view rest) {
    PlanStep* step = CurrentStep("expect");
    if (!step) return false;
    if (!hasAction_) return Fail("expectations come after the step's \"record:\" or \"sweep:\"");
    PlanExpectation e;
    e.line = line_;
    PlanWords head;
    SplitPlanWords(what, head);
    const std::string name = JoinPlanWords(head, 0);
    const PlanCheckKind* kind = nullptr;
    for (const PlanCheckKind& k : PlanCheckKinds()) {
      PlanWords words;
      SplitPlanWords(k.words, words);
      const size_t needed = words.count + (k.takesFrequency ? 2 : 0);
      bool same = head.count >= words.count;
      for (size_t i = 0; same && i < words.count; ++i) same = head.word[i] == words.word[i];
      if (!same) continue;
      if (k.takesFrequency && head.count == words.count + 1) {
        return Fail("missing unit: expected \"" + JoinPlanWords(head, 0) + " Hz\"");
      }
      if (head.count != needed) continue;
      if (k.takesFrequency) {
        const std::string_view number = head.word[words.count], unit = head.word[words.count + 1];
        if (unit != "Hz") return Fail("unit must be \"Hz\", not " + QuotedPlanText(unit));
        if (!Number(number, e.frequency)) return false;
        if (e.frequency < 0) return Fail("frequency " + std::string(number) + " Hz is below 0 Hz");
      }
      kind = &k;
      break;
    }
    if (!kind) return Fail("unknown expectation " + QuotedPlanText(name));
    e.kind = kind;
    e.unit = kind->unit;
    e.check = name;

    const bool sweeps = step->action == PlanStep::Action::Sweep;
    if ((kind->follows == PlanStep::Action::Sweep) != sweeps) {
      if (!sweeps) return Fail("\"" + std::string(kind->words) + "\" needs a \"sweep:\" step");
      std::string sweepKinds;  // the kinds a sweep step can expect, from their rows
      for (const PlanCheckKind& k : PlanCheckKinds()) {
        if (k.follows != PlanStep::Action::Sweep) continue;
        sweepKinds += (sweepKinds.empty() ? "\"" : " or \"") + std::string(k.words) + "\"";
      }
      return Fail("a sweep step can only expect " + sweepKinds);
    }
    for (const PlanExpectation& other : step->expectations) {
      const int mode = other.kind->distortionMode;
      if (mode >= 0 && kind->distortionMode >= 0 && mode != kind->distortionMode) {
        return Fail("a step measures either thd or tdc, not both");
      }
    }
    std::string message;
    if (!kind->readLimits(rest, e, message)) return Fail(std::move(message));
    if (kind->followsTones && !TonesStated(*kind)) return false;
    const std::string unmeasurable = kind->unmeasurable(e, tones_);
    if (!unmeasurable.empty()) return Fail(unmeasurable);
    step->expectations.push_back(std::move(e));
    return true;
  }

  // A figure that depends on the tones heard needs both latches stated and
  // the frequency of every latched channel: the plan must mean the same
  // whatever the window held before it ran.
  bool TonesStated(const PlanCheckKind& kind) {
    for (int ch = 0; ch < 2; ++ch) {
      const std::string channel = "chn" + std::to_string(ch + 1);
      if (tones_.latch[ch] == PlanTones::Latch::Unknown) {
        return Fail(std::string(kind.words) +
                    " depends on the tones played, but the plan never says whether " + channel +
                    " is on: add \"" + channel + ": on\" or \"" + channel + ": off\"");
      }
      if (tones_.latch[ch] == PlanTones::Latch::On && !tones_.frequencyKnown[ch]) {
        return Fail(std::string(kind.words) +
                    " depends on the tones played, but the plan never states " + channel +
                    "'s frequency: add \"" + channel + ": <frequency> Hz\"");
      }
    }
    return true;
  }

  TestPlan& plan_;
  PlanError& error_;
  int line_ = 0;
  int lastLine_ = 0;
  bool hasAction_ = false;
  bool hasReport_ = false, hasOnFail_ = false, hasUnitReports_ = false;
  PlanTones tones_;
};

}  // namespace

bool ParseTestPlan(std::string_view text, TestPlan& plan, PlanError& error) {
  error = PlanError{};
  if (text.size() > kMaxPlanBytes) {
    error.message = "larger than " + std::to_string(kMaxPlanBytes) + " bytes";
    return false;
  }
  return Parser(plan, error).Parse(text);
}

bool LoadTestPlan(const std::string& path, TestPlan& plan, PlanError& error) {
  error = PlanError{};
  std::string text, reason;
  switch (ReadWholeFile(path, kMaxPlanBytes, text, reason)) {
    case FileRead::Ok:
      return ParseTestPlan(text, plan, error);
    case FileRead::Missing:
      error.message = "no such file";
      return false;
    case FileRead::TooLarge:
    case FileRead::Failed:
      error.message = reason;
      return false;
  }
  return false;
}

std::string PlanErrorText(const std::string& path, const PlanError& error) {
  if (error.line <= 0) return path + ": " + error.message;
  return path + ":" + std::to_string(error.line) + ": " + error.message;
}
