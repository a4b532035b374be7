// SHA-256 of bytes, for the fingerprints that trace a result to the exact
// files it was made with (a plan's revision, a calibration file). Our own
// small implementation: no library offers it on both the Linux and the
// Windows builds, and the digest must be the same bits on every build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Sha256 {
 public:
  Sha256();
  // Adds bytes to the message; any number of calls, of any length.
  void Update(const void* data, size_t size);
  void Update(std::string_view text) { Update(text.data(), text.size()); }
  // The digest of everything added. The object is spent afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* block);
  uint32_t state_[8];
  uint8_t buffer_[64];
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // in bytes
};

// The digest as 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes);

// The first `digits` hex digits of the digest (a fingerprint; 16 digits are
// 64 bits, enough to tell the revisions of one file apart).
std::string Sha256Prefix(std::string_view bytes, size_t digits = 16);

// The first `digits` hex digits of a digest already made (Sha256::Finish).
std::string DigestPrefix(const std::array<uint8_t, 32>& digest, size_t digits = 16);
