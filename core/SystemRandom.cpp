/*
 * Writes sixteen random bytes as hex text, high half first, so byte 0x3f becomes "3f".
 */
#include "core/SystemRandom.h"

#include <cstdint>

std::string NewRunId() {
  uint8_t bytes[16];
  if (!SystemRandomBytes(bytes, sizeof bytes)) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (uint8_t byte : bytes) {
    id += kHex[byte >> 4];
    id += kHex[byte & 15];
  }
  return id;
}
