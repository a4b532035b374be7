// Text at the Windows system boundary: inside the program every path and
// every shown text is UTF-8; the system's W functions take and give UTF-16.
// Only the device library's calibration path is narrow ANSI code page text.
#pragma once

#if defined(_WIN32)

#include <string>
#include <string_view>

// UTF-8 as UTF-16; a byte that starts no valid character becomes a
// replacement character.
std::wstring Utf16(std::string_view utf8);
// UTF-16 as UTF-8.
std::string Utf8(std::wstring_view utf16);
// UTF-8 as text in the system's ANSI code page, with no best-fit
// substitutes; false when some character has no form there (the text then
// holds the code page's default character in its place).
bool AnsiText(std::string_view utf8, std::string& ansi);

#endif
