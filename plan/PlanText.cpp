/*
 * Cuts a plan statement's text into words without copying it, and turns those words into checked
 * numbers and units. The words are views into the caller's text, so that text must outlive them. A
 * refusal fills the error and leaves the number untouched.
 */
#include "plan/PlanText.h"

#include <cmath>

#include "core/ShownText.h"
#include "core/TextRules.h"
#include "plan/TestPlan.h"

bool IsPlanBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimPlanText(std::string_view s) {
  while (!s.empty() && IsPlanBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsPlanBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SplitPlanWords(std::string_view s, PlanWords& words) {
  words.count = 0;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsPlanBlank(s[i])) ++i;
    if (i == s.size()) break;
    size_t end = i;
    while (end < s.size() && !IsPlanBlank(s[end])) ++end;
    // Tested before the store, so twelve words pass and a thirteenth is refused; `words` then
    // still holds the first twelve.
    if (words.count == kMaxPlanWords) return false;
    words.word[words.count++] = s.substr(i, end - i);
    i = end;
  }
  return true;
}

std::string JoinPlanWords(const PlanWords& words, size_t first) {
  std::string out;
  for (size_t i = first; i < words.count; ++i) {
    if (!out.empty()) out += ' ';
    out.append(words.word[i]);
  }
  return out;
}

std::string QuotedPlanText(std::string_view text) {
  return "\"" + ShownText(text, TabShown::AsT) + "\"";
}

bool ReadPlanNumber(std::string_view text, double& value, std::string& error) {
  // Refused before it is parsed, with only the first 12 bytes quoted, so a huge text cannot fill
  // the message.
  if (text.size() > kMaxPlanNumberBytes) {
    error = "the number " + QuotedPlanText(text.substr(0, 12)) + "... is too long (more than " +
            std::to_string(kMaxPlanNumberBytes) + " characters)";
    return false;
  }
  const RealTextResult read = ReadRealText(text);
  if (!read.ok || !std::isfinite(read.value)) {
    error = QuotedPlanText(text) + " is not a number";
    return false;
  }
  value = read.value;
  return true;
}

bool PlanUnitMatches(const PlanWords& words, size_t first, const std::string& unit,
                     std::string& error) {
  if (first >= words.count) {
    error = "missing unit: expected " + QuotedPlanText(unit);
    return false;
  }
  // Joining by single blanks makes the width of the gaps irrelevant: "V   rms" matches the unit "V
  // rms", while "v rms" does not.
  const std::string written = JoinPlanWords(words, first);
  if (written != unit) {
    error = "unit must be " + QuotedPlanText(unit) + ", not " + QuotedPlanText(written);
    return false;
  }
  return true;
}
