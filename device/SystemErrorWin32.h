// Windows error codes as text.
#pragma once

#include <string>

// "error 5: Access is denied." : the code and the system's message for it
// (without its trailing line break), or only the code when the system has no
// message.
std::string SystemErrorText(unsigned long code);

// SystemErrorText of the calling thread's last error (GetLastError).
std::string LastSystemErrorText();
