// The computer's name, the station a results log names when neither the
// command line nor the plan names one.
#pragma once

#include <string>

// The name the system gives this computer (gethostname on POSIX,
// GetComputerNameW on Windows, as UTF-8); empty when the system gives none.
std::string ComputerName();
