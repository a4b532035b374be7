// Random bytes from the operating system's random source, for identifiers
// that must differ from every other ever made (a run's id), not for
// simulation: the simulated module's noise is seeded and repeatable.
#pragma once

#include <cstddef>
#include <string>

// Fills `size` bytes from the system's source (getrandom on Linux,
// BCryptGenRandom on Windows); false when the source fails.
bool SystemRandomBytes(void* data, size_t size);

// A new 128-bit identifier as 32 lowercase hex digits; empty when the
// system's source fails.
std::string NewRunId();
