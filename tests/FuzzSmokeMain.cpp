// A main() for a libFuzzer target without libFuzzer: feeds the target's
// LLVMFuzzerTestOneInput with inputs from a seeded generator (random bytes,
// runs of dictionary tokens and numbers, and mutations of the previous
// input), so that the target's own checks run in CI under the sanitizers
// with any compiler. It is a smoke run, not a fuzzing campaign: the
// coverage-guided runs are made with the fuzz preset.
//
// Usage: fuzz_smoke_<target> [runs] [libFuzzer dictionary file]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The quoted entries of a libFuzzer dictionary ("text", with \xNN, \\ and
// \" escapes); other lines are skipped.
std::vector<std::string> ReadDictionary(const char* path) {
  std::vector<std::string> tokens;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    size_t open = line.find('"');
    size_t close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
    std::string token;
    for (size_t i = open + 1; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close) {
        if (line[i + 1] == 'x' && i + 3 < close) {
          token += static_cast<char>(std::strtol(line.substr(i + 2, 2).c_str(), nullptr, 16));
          i += 3;
        } else {
          token += line[++i];
        }
      } else {
        token += line[i];
      }
    }
    tokens.push_back(token);
  }
  return tokens;
}

}  // namespace

int main(int argc, char** argv) {
  const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  std::vector<std::string> tokens = {
      "0", "1", "9", "12", "250", "1000", "32767", "32768", "65536", "4294967296",
      "99999999999999999999", "+", "-", ".", "e", "E", "e-", "E+", "x", "X", "0x", "$",
      "a", "F", "g", " ", ",", "1e308", "1e309", "1e-400", "\n", "="};
  if (argc > 2) {
    std::vector<std::string> more = ReadDictionary(argv[2]);
    tokens.insert(tokens.end(), more.begin(), more.end());
  }
  std::mt19937_64 random(20);
  auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
  std::string input;
  size_t longest = 0;
  for (long run = 0; run < runs; ++run) {
    switch (below(10)) {
      case 0:
      case 1:
      case 2: {  // random bytes
        input.assign(below(65), '\0');
        for (char& c : input) c = static_cast<char>(random());
        break;
      }
      case 3:
      case 4: {  // mutations of the previous input
        for (size_t m = 1 + below(4); m > 0; --m) {
          size_t at = input.empty() ? 0 : below(input.size() + 1);
          switch (below(3)) {
            case 0: input.insert(at, tokens[below(tokens.size())]); break;
            case 1: if (at < input.size()) input.erase(at, 1 + below(4)); break;
            default: if (at < input.size()) input[at] = static_cast<char>(random()); break;
          }
        }
        break;
      }
      case 5: {  // a long run of digits
        input.assign(1 + below(2000), '0');
        for (char& c : input) c = static_cast<char>('0' + below(10));
        if (below(2)) input.insert(below(input.size()), ".");
        break;
      }
      default: {  // tokens
        input.clear();
        for (size_t t = 1 + below(12); t > 0; --t) input += tokens[below(tokens.size())];
        break;
      }
    }
    if (input.size() > 100000) input.resize(100000);
    longest = std::max(longest, input.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
  std::printf("%ld inputs, the longest %zu bytes: no check failed\n", runs, longest);
  return 0;
}
