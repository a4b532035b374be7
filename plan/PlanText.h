// The plan reader's pieces of text that the check rows share: blanks, words,
// numbers and how a plan's own text is quoted in a message. Each function
// that can refuse returns false with the message (the reader adds the line).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

bool IsPlanBlank(char c);
std::string_view TrimPlanText(std::string_view s);

// A statement's text split at blanks into at most kMaxPlanWords words.
constexpr size_t kMaxPlanWords = 12;
struct PlanWords {
  std::string_view word[kMaxPlanWords];
  size_t count = 0;
};
// False when there are more words than kMaxPlanWords.
bool SplitPlanWords(std::string_view s, PlanWords& words);
// The words from `first` on, joined by single blanks.
std::string JoinPlanWords(const PlanWords& words, size_t first);

// Text of the plan inside quotes, for a message: a tab shows as "\t", an
// invisible character as "\u{FEFF}", so the message says what is really
// there.
std::string QuotedPlanText(std::string_view text);

// A number by the real text rule, finite, at most kMaxPlanNumberBytes long.
bool ReadPlanNumber(std::string_view text, double& value, std::string& error);

// "<number> <unit>" at words[first...]: the unit must be all the remaining
// words, exactly `unit`.
bool PlanUnitMatches(const PlanWords& words, size_t first, const std::string& unit,
                     std::string& error);
