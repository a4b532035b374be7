/*
 * Reads the text of a test plan into a TestPlan, or stops at the first error with a message and,
 * where one applies, its line. One pass over the lines checks the characters, splits each
 * statement at its first colon and hands the rest to a handler that fills the plan or its latest
 * step. State kept between lines decides what may follow: whether that step has acted, what the
 * channels are known to play, and which mask is still open. The remaining functions load a plan
 * from disk, match a serial number against the plan's pattern and word an error for display.
 */
#include "plan/TestPlan.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/CsvText.h"
#include "core/DeviceConnection.h"
#include "core/FileStore.h"
#include "core/Sha256.h"
#include "core/ShownText.h"
#include "core/Numbers.h"
#include "core/TextRules.h"
#include "dsp/PortableMath.h"
#include "plan/PlanChecks.h"
#include "plan/PlanText.h"
#include "plan/ResultsDatabase.h"
#include "stimulus/ChannelControls.h"

namespace {

// One object reads one text: Parse empties plan_ but not the flags, the tones or the mask. A
// handler that returns false has already filled error_, and callers pass the false straight up,
// leaving the plan half read.
class Parser {
 public:
  Parser(TestPlan& plan, PlanError& error) : plan_(plan), error_(error) {}

  bool Parse(std::string_view text) {
    // Handlers take a filled name or an existing step as a sign of order, so leftovers of an
    // earlier plan would be refused as duplicates.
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
      // On a last line without LF this lands past the end and stops the loop. A final LF opens no
      // extra line: "a\nb\n" counts two.
      start = end + 1;
      // Set before the first check, so that Fail names this line.
      line_ = line;
      // The line ending (LF or CR LF) is not part of the line.
      if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
      // One CR at the end is already gone, so any left here stands inside the line.
      // CheckCharacters would refuse it too, but only as control character 13.
      if (content.find('\r') != std::string_view::npos) {
        return Fail("a line ends with CR alone: line ends must be LF or CR LF");
      }
      if (content.size() > kMaxPlanLineBytes) {
        return Fail("line longer than " + std::to_string(kMaxPlanLineBytes) + " bytes");
      }
      // Must come before the statement is read: the handlers step through names with NextUtf8Char
      // and do not test for invalid characters again.
      if (!CheckCharacters(content)) return false;
      const std::string_view statement = TrimPlanText(content);
      // The statement is a view into content, so the pointer difference is the number of leading
      // blank bytes. A blank line gets indent 0.
      indent_ = IndentColumns(content.substr(0, statement.empty() ? 0 : statement.data() - content.data()));
      if (!Statement(statement)) return false;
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

  // Columns of a line's leading blanks, a tab to the next multiple of 8.
  static size_t IndentColumns(std::string_view blanks) {
    size_t columns = 0;
    // Two blanks and a tab give 8 columns; a tab and one blank give 9.
    for (char c : blanks) columns = c == '\t' ? (columns / 8 + 1) * 8 : columns + 1;
    return columns;
  }

  bool CheckCharacters(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
      // Unsigned, because a byte from 0x80 up would be negative in a signed char and pass for a
      // control character below 0x20.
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
    // Blank lines and comments return before the mask is looked at, so they may stand between mask
    // points at any indent.
    if (s.empty() || s.front() == '#') return true;
    // While a mask is open, any deeper line is read as one of its points. With "expect" at column
    // 4, a line at column 6 is a point, and one at column 4 closes the mask and is read as a
    // statement.
    if (mask_ && indent_ > maskIndent_) return MaskPoint(s);
    if (!CloseMask()) return false;
    // Only the first colon splits, so a value may hold more: "report: C:\logs\a.csv" gives the
    // file "C:\logs\a.csv".
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos) return Fail("unknown statement " + QuotedPlanText(s) + " (no \":\")");
    const std::string_view head = TrimPlanText(s.substr(0, colon));
    const std::string_view rest = TrimPlanText(s.substr(colon + 1));
    if (head == "plan") return PlanName(rest);
    if (head == "report") return Report(rest);
    if (head == "unit reports") return UnitReports(rest);
    if (head == "station") return Station(rest);
    if (head == "database") return Database(rest);
    if (head == "on fail") return OnFail(rest);
    if (head == "serial") return SerialPattern(rest);
    if (head == "prompt") return Prompt(rest);
    if (head == "step") return Step(rest);
    if (head == "chn1" || head == "chn2") return ChannelSetting(head == "chn1" ? 1 : 2, rest);
    if (head == "record") return Record(rest);
    if (head == "sweep") return Sweep(rest);
    // The blank is part of the match, so "expect:" with nothing before the colon ends as an
    // unknown statement.
    if (head.substr(0, 7) == "expect " || head.substr(0, 7) == "expect\t") {
      return Expect(TrimPlanText(head.substr(7)), rest);
    }
    return Fail("unknown statement " + QuotedPlanText(head));
  }

  bool PlanName(std::string_view name) {
    // A filled name serves as the "seen" mark, which works because an empty name is refused below.
    if (!plan_.name.empty() || !plan_.steps.empty()) {
      return Fail("\"plan:\" must come once, before the first step");
    }
    if (name.empty()) return Fail("the plan needs a name after \"plan:\"");
    if (!VisibleName("plan", name)) return false;
    plan_.name = name;
    return true;
  }

  // A name is shown in lists, logs and reports: it must show something, and
  // it may not hold a bidirectional control, which would reorder what
  // follows it on the line (another column, the verdict).
  bool VisibleName(const char* what, std::string_view name) {
    bool shows = false;
    // Collects each invisible character once, for the message. Searching by bytes is enough, since
    // one UTF-8 character cannot be found across the boundary of two others.
    std::string nothing;
    for (size_t i = 0; i < name.size();) {
      const Utf8Char c = NextUtf8Char(name, i);
      if ((c.code >= 0x202A && c.code <= 0x202E) || (c.code >= 0x2066 && c.code <= 0x2069)) {
        return Fail(std::string("the ") + what + "'s name holds the bidirectional control " +
                    QuotedPlanText(name.substr(i, c.length)));
      }
      // Blanks neither make a name visible nor enter the quoted list.
      if (!ShowsAsNothing(c.code) && !IsPlanBlank(name[i])) {
        shows = true;
      } else if (!IsPlanBlank(name[i]) && nothing.find(name.substr(i, c.length)) == std::string::npos) {
        nothing += name.substr(i, c.length);
      }
      i += c.length;
    }
    if (!shows) {
      return Fail(std::string("the ") + what + "'s name shows as nothing: only " + QuotedPlanText(nothing));
    }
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
    // Searched from the right, so a folder may contain commas: "D:\a, b, failed only" gives the
    // folder "D:\a, b". Any other text after the last comma stays part of the folder.
    const size_t comma = what.rfind(',');
    if (comma != std::string_view::npos && TrimPlanText(what.substr(comma + 1)) == "failed only") {
      plan_.unitReportsFailedOnly = true;
      what = TrimPlanText(what.substr(0, comma));
    }
    if (what.empty()) return Fail("the folder is missing after \"unit reports:\"");
    plan_.unitReports = what;
    return true;
  }

  bool Station(std::string_view name) {
    if (!BeforeSteps("station:", hasStation_)) return false;
    if (name.empty()) return Fail("the station's name is missing after \"station:\"");
    if (name.size() > kMaxStationBytes) {
      return Fail("the station's name is longer than " + std::to_string(kMaxStationBytes) + " bytes");
    }
    plan_.station = name;
    return true;
  }

  // "database: DSN=NAME": checked as the command line's is; a text holding
  // a password is refused without being shown.
  bool Database(std::string_view connection) {
    if (!BeforeSteps("database:", hasDatabase_)) return false;
    std::string reason;
    if (!CheckDatabaseText(connection, reason)) return Fail(reason);
    plan_.database = connection;
    return true;
  }

  bool SerialPattern(std::string_view pattern) {
    if (!BeforeSteps("serial:", hasSerial_)) return false;
    if (pattern.empty()) return Fail("the serial number's pattern is missing after \"serial:\"");
    if (pattern.size() > kMaxSerialPatternBytes) {
      return Fail("the serial number's pattern is longer than " + std::to_string(kMaxSerialPatternBytes) +
                  " bytes");
    }
    plan_.serialPattern = pattern;
    return true;
  }

  // "prompt: TEXT": inside a step, before its "record:" or "sweep:".
  bool Prompt(std::string_view text) {
    PlanStep* step = CurrentStep("prompt:");
    if (!step) return false;
    if (hasAction_) return Fail("a prompt comes before the step's \"record:\" or \"sweep:\"");
    if (text.empty()) return Fail("the prompt's text is missing after \"prompt:\"");
    if (!VisibleName("prompt", text)) return false;
    step->prompts.emplace_back(text);
    return true;
  }

  bool OnFail(std::string_view what) {
    if (!BeforeSteps("on fail:", hasOnFail_)) return false;
    // "stop" is the one accepted value; leaving the statement out keeps the plan's default.
    if (what != "stop") return Fail("expected \"on fail: stop\", not " + QuotedPlanText(what));
    plan_.stopOnFail = true;
    return true;
  }

  bool Step(std::string_view name) {
    if (plan_.name.empty()) return Fail("\"plan:\" must come before the first step");
    // Runs before the new step is added, while back() and hasAction_ still describe the step being
    // ended.
    if (!EndStep()) return false;
    if (name.empty()) return Fail("the step needs a name after \"step:\"");
    if (!VisibleName("step", name)) return false;
    PlanStep step;
    // Kept because a missing action is noticed only at the next step or at the end, and is
    // reported at this line.
    step.line = line_;
    step.name = name;
    plan_.steps.push_back(std::move(step));
    hasAction_ = false;
    return true;
  }

  // The step before the next one (or the end) must have recorded or swept.
  bool EndStep() {
    // With no steps yet there is nothing to end, which lets the first "step:" through.
    if (plan_.steps.empty() || hasAction_) return true;
    // Filled directly, because Fail would name the line being read instead of the step's own.
    error_.line = plan_.steps.back().line;
    error_.message = "step " + QuotedPlanText(plan_.steps.back().name) + " has no \"record:\" or \"sweep:\"";
    return false;
  }

  bool Finish() {
    // A mask at the end of the text has no following statement to close it, so it is closed here.
    if (!CloseMask()) return false;
    line_ = lastLine_ > 0 ? lastLine_ : 1;
    if (plan_.steps.empty()) return Fail("the plan has no steps");
    if (!EndStep()) return false;
    // One expectation anywhere in the plan is enough; a step without any is allowed.
    for (const PlanStep& step : plan_.steps) {
      if (!step.expectations.empty()) return true;
    }
    return Fail("the plan checks nothing: it has no \"expect\" line");
  }

  // On null the error is already recorded, so callers just return false. The pointer is good only
  // until the next step is added, since that may move the steps.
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
    // The <= gives a trailing comma its own empty part, so "on," is refused instead of passing as
    // "on".
    while (start <= rest.size()) {
      size_t comma = rest.find(',', start);
      if (comma == std::string_view::npos) comma = rest.size();
      if (!ChannelPart(TrimPlanText(rest.substr(start, comma - start)), setting)) return false;
      start = comma + 1;
    }
    const int ch = channel - 1;
    // tones_ takes over only what this line states: one that gives just an intensity leaves the
    // known frequency and latch as they were. Number has already accepted the text, so reading it
    // again here cannot fail.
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
      // Tested separately, so that a refusal by FrequencyCommandValue can be reported as too high.
      // The converted hertz is not kept; the setting stores the text as typed.
      if (value < kLowestFrequency) {
        return Fail("frequency " + std::string(number) + " Hz is below " +
                    CsvNumberText(kLowestFrequency) + " Hz");
      }
      if (!FrequencyCommandValue(value, hertz)) {
        return Fail("frequency " + std::string(number) + " Hz is too high");
      }
      // The filled text also marks the frequency as stated, for the check against stating it
      // twice.
      setting.frequencyText = number;
      return true;
    }
    if (unit == "dB") {
      if (!setting.levelText.empty()) return Fail("intensity stated twice");
      int level = 0;
      for (char c : number) {
        // Once the level is over the cap the next digit is refused, so a long row of digits cannot
        // overflow the int. The last digit has no successor, hence the test after the loop.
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
    // From here on the step refuses prompts and settings and accepts expectations. Setting it
    // before the arguments are read does no harm, because a bad argument ends the parse.
    hasAction_ = true;
    return true;
  }

  bool Record(std::string_view rest) {
    if (!StartAction("record:")) return false;
    PlanStep& step = plan_.steps.back();
    step.action = PlanStep::Action::Record;
    const size_t comma = rest.find(',');
    // Without a comma substr takes the whole rest, so "record: mic1" is complete and the step
    // keeps its default average.
    if (!Microphone(TrimPlanText(rest.substr(0, comma)), step.microphone)) return false;
    return comma == std::string_view::npos || Average(TrimPlanText(rest.substr(comma + 1)), step);
  }

  // "average N": N recordings, N a whole number from 1 to kMaxPlanAverage.
  bool Average(std::string_view text, PlanStep& step) {
    PlanWords words;
    if (!SplitPlanWords(text, words) || words.count != 2 || words.word[0] != "average") {
      return Fail("expected \"record: mic1, average <count>\", not " + QuotedPlanText(text));
    }
    int count = 0;
    for (char c : words.word[1]) {
      // A bad character or an overlong number resets the count to 0, so both end in the one range
      // message below. Testing the size before multiplying keeps the int from overflowing.
      if (c < '0' || c > '9' || count > kMaxPlanAverage) {
        count = 0;
        break;
      }
      count = count * 10 + (c - '0');
    }
    if (count < 1 || count > kMaxPlanAverage) {
      return Fail("the average must be a whole number of recordings from 1 to " +
                  std::to_string(kMaxPlanAverage) + ", not " + QuotedPlanText(words.word[1]));
    }
    step.average = count;
    return true;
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
    const std::string_view after = rest.substr(comma + 1);
    const size_t second = after.find(',');
    if (!Microphone(TrimPlanText(after.substr(0, second)), step.microphone)) return false;
    // No third part means the built-in presets. Channel 1 then keeps the latch the plan last
    // stated, so a later check that depends on tones still needs it stated.
    if (second == std::string_view::npos) {
      for (int16_t i = 1; i <= kPresetCount; ++i) {
        int16_t index = i;
        // The value comes from the preset's text, like a number typed in a plan, so that SweptAt
        // can compare exactly.
        step.sweepFrequencies.push_back(ReadRealText(PresetFrequencyText(index)).value);
      }
      return true;
    }
    return SweepPoints(TrimPlanText(after.substr(second + 1)), step);
  }

  // The points a plan chooses: "START to END Hz, 1/N octave" or
  // "at F1, F2, ... Hz", each written as an operator types it (at most 2
  // decimals), from 250 Hz up, below the highest tone measured, rising, at
  // most kMaxPlanSweepPoints. The runner latches the swept channel, so it
  // plays the last point afterwards.
  bool SweepPoints(std::string_view spec, PlanStep& step) {
    std::vector<double> points;
    if (spec.substr(0, 3) == "at " || spec.substr(0, 3) == "at\t") {
      if (!ListedPoints(TrimPlanText(spec.substr(3)), points)) return false;
    } else if (!OctavePoints(spec, points)) {
      return false;
    }
    // Checks apply to the point after rounding to 2 decimals, so the text and the value kept
    // always agree. "at 1000.001, 1000.002 Hz" becomes 1000 twice, and the second is refused as
    // not rising.
    for (size_t i = 0; i < points.size(); ++i) {
      const std::string text = PointText(points[i]);
      const double value = ReadRealText(text).value;
      if (value < kLowestFrequency) return Fail("sweep point " + text + " Hz is below 250 Hz");
      if (value >= HighestToneFrequency()) {
        return Fail("sweep point " + text + " Hz is not below " + CsvNumberText(std::round(HighestToneFrequency() * 100) / 100) +
                    " Hz, 2 bins below the spectrum's top, where tones are measured");
      }
      // The list starts empty because a step sweeps only once, so back() is the point before this
      // one.
      if (!step.sweepFrequencies.empty() && value <= step.sweepFrequencies.back()) {
        return Fail("sweep points must rise: " + text + " Hz follows " +
                    CsvNumberText(step.sweepFrequencies.back()) + " Hz");
      }
      step.sweepTexts.push_back(text);
      step.sweepFrequencies.push_back(value);
    }
    // Both readers stop soon after passing the maximum: the list stays small, yet is long enough
    // to be refused here.
    if (points.size() > static_cast<size_t>(kMaxPlanSweepPoints)) {
      return Fail("the sweep has more than " + std::to_string(kMaxPlanSweepPoints) + " points");
    }
    const int ch = step.sweepChannel - 1;
    tones_.latch[ch] = PlanTones::Latch::On;
    tones_.frequencyKnown[ch] = true;
    tones_.frequency[ch] = step.sweepFrequencies.back();
    return true;
  }

  // A point as typed: 2 decimals at most, no trailing zeros.
  static std::string PointText(double value) {
    std::string text = FormatFixedText(value, 0, 2);
    // Zeros are cut only behind a decimal point: "1000.50" becomes "1000.5" and "1000.00" becomes
    // "1000", but a text without a point keeps its zeros.
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
    return text;
  }

  bool ListedPoints(std::string_view list, std::vector<double>& points) {
    // The length is tested first, so the index of the character before "Hz" cannot go below 0.
    // That character must be a blank: "at 1000Hz" is refused.
    if (list.size() < 3 || list.substr(list.size() - 2) != "Hz" || !IsPlanBlank(list[list.size() - 3])) {
      return Fail("expected \"at <frequency>, <frequency>, ... Hz\"");
    }
    list = TrimPlanText(list.substr(0, list.size() - 2));
    size_t start = 0;
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      if (comma == std::string_view::npos) comma = list.size();
      double value;
      if (!Number(TrimPlanText(list.substr(start, comma - start)), value)) return false;
      points.push_back(value);
      // One point too many is enough for SweepPoints to refuse the list, so the rest is not read.
      if (points.size() > static_cast<size_t>(kMaxPlanSweepPoints)) break;
      start = comma + 1;
    }
    return true;
  }

  // START x 2^(k/N) from k = 0 while below END, then END.
  bool OctavePoints(std::string_view spec, std::vector<double>& points) {
    const size_t comma = spec.find(',');
    PlanWords range, step;
    if (comma == std::string_view::npos || !SplitPlanWords(spec.substr(0, comma), range) ||
        !SplitPlanWords(spec.substr(comma + 1), step) || range.count != 4 || range.word[1] != "to" ||
        range.word[3] != "Hz" || step.count != 2 || step.word[1] != "octave") {
      return Fail("expected \"<start> to <end> Hz, 1/<n> octave\" or \"at <frequency>, ... Hz\" "
                  "after the microphone");
    }
    double start, end;
    if (!Number(range.word[0], start) || !Number(range.word[2], end)) return false;
    if (!(start < end)) {
      return Fail("the sweep's start " + CsvNumberText(start) + " Hz is not below its end " +
                  CsvNumberText(end) + " Hz");
    }
    int n = 0;
    const std::string_view fraction = step.word[0];
    // "1" and "1/1" both mean whole octaves. At most two characters may follow the slash, and none
    // leaves n at 0, which is refused.
    if (fraction == "1") {
      n = 1;
    } else if (fraction.substr(0, 2) == "1/" && fraction.size() <= 4) {
      // A non-digit makes n -1, and later digits cannot lift it above that: "1/x5" gives -10 + 5 =
      // -5, which fails the range test.
      for (char c : fraction.substr(2)) n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : -1;
    }
    if (n < 1 || n > 96) {
      return Fail("the sweep's step must be \"1 octave\" or \"1/<n> octave\" with n from 1 to 96, not " +
                  QuotedPlanText(fraction));
    }
    // Needed before the loop: a start of 0 or less would never climb to the end, and only the
    // limit on points would stop it.
    if (start < kLowestFrequency) return Fail("sweep point " + CsvNumberText(start) + " Hz is below 250 Hz");
    // Each point is computed from the start, not from its predecessor, so errors do not add up.
    // Rounding comes before the comparison: a product a hair under the end rounds to it and ends
    // the loop, so the end is not listed twice.
    for (int k = 0; points.size() <= static_cast<size_t>(kMaxPlanSweepPoints); ++k) {
      const double point = ReadRealText(PointText(start * PortableExp(k * std::numbers::ln2 / n))).value;
      if (!(point < end)) break;
      points.push_back(point);
    }
    // The end is added even when it cuts the last interval short: 250 to 600 Hz in whole octaves
    // gives 250, 500, 600.
    points.push_back(end);
    return true;
  }

  // A number by the real text rule, finite.
  bool Number(std::string_view text, double& value) {
    std::string message;
    // Fail returns false, so a refused number both records its message and makes the result false.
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
    // A kind fits when the statement begins with its words; one that takes a frequency needs two
    // more, the number and "Hz".
    for (const PlanCheckKind& k : PlanCheckKinds()) {
      PlanWords words;
      SplitPlanWords(k.words, words);
      const size_t needed = words.count + (k.takesFrequency ? 2 : 0);
      bool same = head.count >= words.count;
      for (size_t i = 0; same && i < words.count; ++i) same = head.word[i] == words.word[i];
      if (!same) continue;
      // This returns without trying later kinds, so a kind with the same words plus one more would
      // have to stand earlier in the table.
      if (k.takesFrequency && head.count == words.count + 1) {
        return Fail("missing unit: expected \"" + JoinPlanWords(head, 0) + " Hz\"");
      }
      // The words fit but the count does not: a longer kind that begins the same way may still
      // match.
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
    // The plan keeps this pointer, so the table behind PlanCheckKinds() must outlive it.
    e.kind = kind;
    e.unit = kind->unit;
    e.check = name;

    const bool sweeps = step->action == PlanStep::Action::Sweep;
    // True when exactly one of the two is about a sweep, so it catches a sweep kind after a
    // recording as well as the reverse.
    if ((kind->follows == PlanStep::Action::Sweep) != sweeps) {
      if (!sweeps) return Fail("\"" + std::string(kind->words) + "\" needs a \"sweep:\" step");
      std::vector<std::string> names;  // the kinds a sweep step can expect, from their rows
      for (const PlanCheckKind& k : PlanCheckKinds()) {
        if (k.follows == PlanStep::Action::Sweep) {
          names.push_back("\"" + std::string(k.words) + (k.takesFrequency ? " F Hz\"" : "\""));
        }
      }
      std::string sweepKinds;
      for (size_t i = 0; i < names.size(); ++i) {
        // Three names are joined as A, B or C.
        sweepKinds += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
      }
      return Fail("a sweep step can only expect " + sweepKinds);
    }
    for (const PlanExpectation& other : step->expectations) {
      const int mode = other.kind->distortionMode;
      // A negative mode binds the step to neither, and two expectations with the same mode may
      // share it.
      if (mode >= 0 && kind->distortionMode >= 0 && mode != kind->distortionMode) {
        return Fail("a step measures either thd or tdc, not both");
      }
    }
    std::string message;
    // Must come before the tests of hasReference and masked below, which depend on what the limits
    // said.
    if (!kind->readLimits(rest, e, message)) return Fail(std::move(message));
    if (e.hasReference && !SweptAt(*step, e.frequency)) {
      return Fail(CsvNumberText(e.frequency) + " Hz is not a sweep frequency");
    }
    // Comes before unmeasurable, so that for these kinds tones_ holds both latches, and the
    // frequency of each latched channel, when it is consulted.
    if (kind->followsTones && !TonesStated(*kind)) return false;
    const std::string unmeasurable = kind->unmeasurable(e, tones_);
    if (!unmeasurable.empty()) return Fail(unmeasurable);
    step->expectations.push_back(std::move(e));
    if (step->expectations.back().masked) {
      // Taken from the stored element, since e has been moved from. It stays valid while the mask
      // is open: any statement that could add an expectation or a step closes the mask first.
      mask_ = &step->expectations.back();
      maskIndent_ = indent_;
    }
    return true;
  }

  // The comparison is exact, so a reference must be written as the rounded point. From 250 Hz in
  // 1/3 octaves the second point is 314.98, and 314.980 matches it but 315 does not.
  static bool SweptAt(const PlanStep& step, double frequency) {
    for (double f : step.sweepFrequencies) {
      if (f == frequency) return true;
    }
    return false;
  }

  // "<frequency> Hz: LIMITS", indented under a mask's "expect" line.
  bool MaskPoint(std::string_view s) {
    const size_t colon = s.find(':');
    PlanWords head;
    if (colon == std::string_view::npos || !SplitPlanWords(s.substr(0, colon), head) || head.count != 2 ||
        head.word[1] != "Hz") {
      return Fail("expected a mask point \"<frequency> Hz: <limits>\", not " + QuotedPlanText(s));
    }
    PlanMaskPoint point;
    point.line = line_;
    if (!Number(head.word[0], point.frequency)) return false;
    // Strictly rising points make the first and last the mask's ends, which CloseMask relies on.
    if (!mask_->mask.empty() && point.frequency <= mask_->mask.back().frequency) {
      return Fail("mask points must rise in frequency: " + CsvNumberText(point.frequency) + " Hz follows " +
                  CsvNumberText(mask_->mask.back().frequency) + " Hz");
    }
    // A scratch expectation, so that points share the limits reader with ordinary checks. It takes
    // the mask's unit for points, and only the limits are copied out.
    PlanExpectation limits;
    limits.unit = mask_->pointUnit;
    std::string message;
    if (!ReadRangeLimits(TrimPlanText(s.substr(colon + 1)), limits, message)) return Fail(std::move(message));
    point.hasLow = limits.hasLow;
    point.hasHigh = limits.hasHigh;
    point.low = limits.low;
    point.high = limits.high;
    mask_->mask.push_back(point);
    return true;
  }

  // A mask ends at the next statement that is not one of its points: it
  // needs two points, and a sweep frequency within them.
  bool CloseMask() {
    if (!mask_) return true;
    PlanExpectation& mask = *mask_;
    // Cleared before the checks, so later lines are read as statements again. The reference still
    // reaches the mask in the plan.
    mask_ = nullptr;
    // The mask belongs to the last step, because a "step:" line closes it before adding another.
    const PlanStep& step = plan_.steps.back();
    if (mask.mask.size() < 2) {
      // Reported at the "expect" line, since the line being read may be a later, unrelated
      // statement.
      error_.line = mask.line;
      error_.message = "the mask \"" + mask.check + "\" needs at least two points, each \"<frequency> Hz: "
                       "<limits>\" on a line of its own, indented under it";
      return false;
    }
    for (double f : step.sweepFrequencies) {
      // Both ends count: a mask from 500 to 2000 Hz is satisfied by a sweep that only touches 500
      // Hz.
      if (f >= mask.mask.front().frequency && f <= mask.mask.back().frequency) return true;
    }
    error_.line = mask.line;
    error_.message = "no sweep frequency lies within the mask \"" + mask.check + "\" (" +
                     CsvNumberText(mask.mask.front().frequency) + " to " +
                     CsvNumberText(mask.mask.back().frequency) + " Hz)";
    return false;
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
      // A channel that is off needs no frequency: "chn1: 1000 Hz, on" with "chn2: off" states
      // enough.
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
  // Stays 0 for an empty text, which Finish relies on.
  int lastLine_ = 0;
  // Belongs to the latest step and is cleared when a new one is added.
  bool hasAction_ = false;
  bool hasReport_ = false, hasOnFail_ = false, hasUnitReports_ = false, hasStation_ = false, hasSerial_ = false,
       hasDatabase_ = false;
  // What the plan has stated so far, in the order of its lines. A new step does not reset it, so a
  // frequency set in the first step still counts in the third.
  PlanTones tones_;
  size_t indent_ = 0;
  // The mask whose points are being read, and its "expect" line's indent.
  PlanExpectation* mask_ = nullptr;
  size_t maskIndent_ = 0;
};

}  // namespace

bool ParseTestPlan(std::string_view text, TestPlan& plan, PlanError& error) {
  error = PlanError{};
  if (text.size() > kMaxPlanBytes) {
    // No line is set for an error about the text as a whole.
    error.message = "larger than " + std::to_string(kMaxPlanBytes) + " bytes";
    return false;
  }
  if (!Parser(plan, error).Parse(text)) return false;
  // Set after the parse, which replaces the whole plan. It covers the text as given, with any byte
  // order mark and line endings, so changing CR LF to LF changes the fingerprint.
  plan.fingerprint = Sha256Prefix(text);
  return true;
}

bool LoadTestPlan(const std::string& path, TestPlan& plan, PlanError& error) {
  error = PlanError{};
  std::string text, reason;
  // The reader gets the same size limit as ParseTestPlan, so an oversized file is refused with the
  // reader's own reason.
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

bool CheckPlanSerial(const TestPlan& plan, std::string_view serial, std::string& reason) {
  const std::string_view pattern = plan.serialPattern;
  // A plan without a pattern accepts any serial number, even an empty one.
  if (pattern.empty()) return true;
  size_t s = 0, p = 0;
  bool matches = true;
  // Pattern and serial advance one character at a time, each by its own byte length. "SN-##?"
  // accepts "SN-12é": the "?" takes one byte of the pattern and "é" two of the serial. '#', '@'
  // and '?' cannot be demanded literally.
  while (matches && p < pattern.size() && s < serial.size()) {
    const Utf8Char want = NextUtf8Char(pattern, p);
    const Utf8Char have = NextUtf8Char(serial, s);
    const uint32_t c = have.code;
    if (want.code == '#') {
      matches = c >= '0' && c <= '9';
    } else if (want.code == '@') {
      matches = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    } else if (want.code != '?') {
      // Unlike the pattern, the serial has not been through the parser's UTF-8 check, so the code
      // of an invalid byte must not count as a literal match.
      matches = have.valid && want.code == c;
    }
    p += want.length;
    s += have.length;
  }
  // Both must be used up: "##" refuses "123", which has a character left, and "1", which leaves
  // part of the pattern.
  if (matches && p == pattern.size() && s == serial.size()) return true;
  reason = "the unit's serial number does not have the plan's form " + QuotedPlanText(pattern) +
           " (# a digit, @ a letter, ? any character)";
  return false;
}

bool PlanHasPrompts(const TestPlan& plan) {
  for (const PlanStep& step : plan.steps) {
    if (!step.prompts.empty()) return true;
  }
  return false;
}

std::string PlanErrorText(const std::string& path, const PlanError& error) {
  // A line of 0 or less means the error has no place in the text, as in "a.plan: no such file";
  // others read "a.plan:12: " and the message.
  if (error.line <= 0) return path + ": " + error.message;
  return path + ":" + std::to_string(error.line) + ": " + error.message;
}
