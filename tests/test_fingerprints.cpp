// The SHA-256 fingerprints against the standard's test vectors (FIPS 180-2
// appendix B, and the million-'a' message fed in uneven pieces), and the
// run ids from the system's random source, and the computer's name against
// the system's other report of it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

#include "core/ComputerName.h"
#include "core/Sha256.h"
#include "core/SystemRandom.h"

namespace {

struct VectorCase {
  const char* name;
  std::string message;
  const char* digest;
};

TEST(Sha256, StandardVectors) {
  const VectorCase cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"896 bits",
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
       "nopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      // Around the block's end: the length fits in the last block (55), just
      // does not (56), and whole blocks (64). Digests from Python's hashlib.
      {"55 bytes", std::string(55, 'x'),
       "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {"56 bytes", std::string(56, 'x'),
       "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {"64 bytes", std::string(64, 'x'),
       "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
  };
  for (const VectorCase& c : cases) {
    EXPECT_EQ(Sha256Hex(c.message), c.digest) << c.name;
  }
  EXPECT_EQ(Sha256Prefix("abc"), "ba7816bf8f01cfea");
}

TEST(Sha256, MillionAInUnevenPieces) {
  Sha256 hash;
  const std::string piece(997, 'a');
  size_t left = 1000000;
  while (left > 0) {
    const size_t take = left < piece.size() ? left : piece.size();
    hash.Update(piece.data(), take);
    left -= take;
  }
  const auto digest = hash.Finish();
  std::string hex;
  for (uint8_t b : digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  EXPECT_EQ(hex, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(SystemRandom, RunIdsAre128BitHexAndDiffer) {
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = NewRunId();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);
}

// The station a log names by default: the name uname gives (on Windows the
// COMPUTERNAME the system sets in every process's environment).
TEST(ComputerName, IsTheNameTheSystemReportsElsewhere) {
#ifdef _WIN32
  char expected[MAX_COMPUTERNAME_LENGTH + 2] = {};
  ASSERT_GT(GetEnvironmentVariableA("COMPUTERNAME", expected, sizeof expected), 0u);
  EXPECT_EQ(ComputerName(), expected);
#else
  struct utsname system {};
  ASSERT_EQ(uname(&system), 0);
  EXPECT_EQ(ComputerName(), system.nodename);
#endif
  EXPECT_FALSE(ComputerName().empty());
}

}  // namespace
