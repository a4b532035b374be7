#include <unistd.h>

#include <climits>
#include <cstring>

#include "core/ComputerName.h"

std::string ComputerName() {
  // POSIX allows HOST_NAME_MAX bytes; a name that fills the buffer may come
  // without its terminator, so one more byte is kept as zero.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return std::string(name, strnlen(name, sizeof name - 1));
}
