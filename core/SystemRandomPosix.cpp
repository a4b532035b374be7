/*
 * Fills the buffer through getrandom, looping because a call may deliver fewer bytes than asked or
 * be interrupted by a signal.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "core/SystemRandom.h"

bool SystemRandomBytes(void* data, size_t size) {
  uint8_t* out = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t got = getrandom(out, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}
