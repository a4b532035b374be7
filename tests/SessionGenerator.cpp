/*
 * Turns a stream of random numbers into actions, texts, byte counts and session setups.
 * RandomAction chooses a kind by weight from the table of kinds, draws the read-back answer and
 * hands over to the kind's own generate function, while RandomSetup draws a setup independently of
 * any action. All draws come from the Random passed in, so adding, removing or moving one changes
 * everything a given seed yields after it.
 */
#include "tests/SessionGenerator.h"

#include <climits>
#include <string>
#include <vector>

namespace session {

namespace {

// Leading zeros are possible, as in "007", and a count of 0 gives an empty text.
std::string Digits(Random& r, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + r.Below(10));
  return s;
}

}  // namespace

// Digits, signs, exponents, hexadecimal, spaces, commas, long numbers, and
// the values at the rules' edges.
std::string RandomText(Random& r, int longest) {
  static const char kSoup[] = "0123456789+-eE.xX$abcdefABCDEF ,";
  static const char* const kEdges[] = {
      "250",        "249.9",        "249.5",       "250.4",      "250.5",        "1000.5",
      "1001.5",     "1e3",          " 1000",       "1000 ",      "1,5",          "4294967295",
      "4294967295.4", "4294967295.5", "4294967296", "1e308",     "1e309",        "-1e309",
      "1e-400",     ".5",           "5.",          ".",          "e5",           "+",
      "-",          " ",            "0x7FFF",      "0x8000",     "$FFFF",        "-$8000",
      "x10",        "0X1g",         "32767",       "32768",      "-32768",       "-32769",
      "65535",      "65536",        "70000",       "150",        "-20",          "90",
      "91",         "-813",         "-814",        "12.5x",      "-7a",          "abc",
      "0",          "-0",           "100",         "99999999999999999999",       "1.5e+",
  };
  // Ten equal cases: the random soup and the edge list have two each, so each comes in about 20%
  // of the texts, and the other shapes in about 10%.
  switch (r.Below(10)) {
    case 0:
    case 1: {
      std::string s;
      int n = r.Between(1, 8);
      // The subtraction leaves out the terminating null of the array, which would otherwise get
      // into the text.
      for (int i = 0; i < n; ++i) s += kSoup[r.Below(sizeof kSoup - 1)];
      return s;
    }
    // Up to two spaces, a sign in 30% of the cases, then one to six digits, for example " -042".
    case 2: return std::string(r.Below(3), ' ') + (r.Chance(30) ? r.Chance(50) ? "-" : "+" : "") +
                   Digits(r, r.Between(1, 6));
    case 3: {
      // Fraction and exponent are drawn separately, and the fraction may have no digits, so "12.",
      // "12.e5" and "7E-03" can all occur.
      std::string s = Digits(r, r.Between(1, 4));
      if (r.Chance(60)) s += "." + Digits(r, r.Between(0, 3));
      if (r.Chance(50)) s += std::string(r.Chance(50) ? "e" : "E") + (r.Chance(30) ? "-" : "") +
                             Digits(r, r.Between(1, 3));
      return s;
    }
    case 4: {
      static const char* const kPrefixes[] = {"$", "x", "X", "0x", "0X"};
      static const char kHex[] = "0123456789abcdefABCDEF";
      std::string s = std::string(r.Chance(20) ? "-" : "") + r.Pick(kPrefixes);
      // Zero digits are allowed, which leaves a bare prefix such as "0x" or "-$".
      int n = r.Between(0, 6);
      for (int i = 0; i < n; ++i) s += kHex[r.Below(sizeof kHex - 1)];
      return s;
    }
    case 5:
    case 6: return r.Pick(kEdges);
    case 7: {
      // The parameter `longest` must be at least 20, or the range given to Between is empty. The
      // point is inserted before an existing digit, so it can come first but not last.
      std::string s = Digits(r, r.Between(20, longest));
      if (r.Chance(30)) s.insert(static_cast<size_t>(r.Below(static_cast<int>(s.size()))), ".");
      return s;
    }
    case 8: return Digits(r, r.Between(1, 3));
    default: {
      static const char* const kJunk[] = {" ", ",", "a", ",5", " 1", "e", "."};
      return Digits(r, r.Between(1, 5)) + r.Pick(kJunk);
    }
  }
}

// Byte counts from a hostile distribution: mostly a plain block, often the
// edges of the word count rule, sometimes anything at all.
int32_t RandomRecordBytes(Random& r) {
  static const int32_t kEdges[] = {0,     2,     4,     6,     10,    14,        -4,       -1,
                                   INT32_MIN, 32000, 32767, 32768, 32769, 40000, INT32_MAX};
  int choice = r.Below(100);
  if (choice < 55) return 32000;
  if (choice < 90) return r.Pick(kEdges);
  if (choice < 95) return r.Between(0, 64);
  // The conversion keeps the low 32 bits, so negative counts are as likely as positive ones.
  return static_cast<int32_t>(r.Bits());
}

int32_t RandomReadbackBytes(Random& r) {
  static const int32_t kEdges[] = {0,     1,     2,     4,     6,     -8,       INT32_MIN,
                                   39998, 40000, 40001, 40002, 40004, 40006, INT32_MAX};
  // About 85% plain answers, 12% edge values and 3% arbitrary ones.
  int choice = r.Below(100);
  if (choice < 85) return 8;
  if (choice < 97) return r.Pick(kEdges);
  return static_cast<int32_t>(r.Bits());
}

// The intensity bars (traffic) more often than the spectrum's (a repaint).
int RandomBar(Random& r) { return r.Chance(70) ? r.Below(2) : 2 + r.Below(2); }

// What the operator can do while holding a mouse button on "Output": type,
// and the timer ticks.
Action RandomKeyboardAction(Random& r) {
  // Five equally likely actions. The read-back stays at the plain 8 bytes, and only the tick draws
  // a hostile record count.
  Action a;
  a.readbackBytes = 8;
  switch (r.Below(5)) {
    case 0: a.kind = Kind::TypeAtEnd; a.target = r.Below(4); a.text = RandomText(r, 24); break;
    case 1: a.kind = Kind::Backspace; a.target = r.Below(4); a.count = 1; break;
    case 2: a.kind = Kind::LatchSpace; a.target = r.Between(1, 2); break;
    case 3: a.kind = Kind::BarKey; a.target = r.Below(2); a.key = KeyCode(Key::Down); break;
    default: a.kind = Kind::Tick; a.recordBytes = RandomRecordBytes(r); break;
  }
  return a;
}

Action RandomAction(Random& r) {
  // The sum is formed once, on the first call, from the same table the loop below walks, so a new
  // kind needs no change here. It must be above zero.
  static const int kTotal = [] {
    int t = 0;
    for (const ActionKind& k : ActionKinds()) t += k.weight;
    return t;
  }();
  // With weights 3, 2 and 5 a pick of 4 passes the first kind, becomes 1 and lands in the second.
  // A kind of weight 0 is not drawn, and as pick is below the total the loop finds a kind before
  // the table ends.
  int pick = r.Below(kTotal);
  Action a;
  for (const ActionKind& k : ActionKinds()) {
    if (pick < k.weight) {
      a.kind = k.kind;
      break;
    }
    pick -= k.weight;
  }
  // Drawn before generate runs, so a kind that needs another answer can overwrite it.
  a.readbackBytes = RandomReadbackBytes(r);
  if (const auto generate = KindOf(a.kind).generate) generate(r, a);
  return a;
}

SessionSetup RandomSetup(Random& r) {
  static const char* const kDirectories[] = {"/lab", "/", "", "/home/operator/bench data\\run 7",
                                             "/tmp/kesvo"};
  SessionSetup s;
  s.directory = r.Pick(kDirectories);
  // In 15% of the setups a path of 201 to 301 characters, slash included, replaces the directory
  // already drawn.
  if (r.Chance(15)) s.directory = "/" + std::string(static_cast<size_t>(r.Between(200, 300)), 'd');
  // Kind 0 comes in half of the sessions and each of 1 to 5 in about a tenth. The words are drawn
  // the same way, independently.
  s.versionKind = r.Chance(50) ? 0 : r.Between(1, 5);
  s.wordsKind = r.Chance(50) ? 0 : r.Between(1, 5);
  return s;
}

}  // namespace session
