/*
 * Converts text in two passes: a system call without an output buffer gives the length, then a
 * second one fills a string of exactly that size. AnsiText goes through Utf16 first, because the
 * system converts to a code page only from UTF-16.
 */
#include "core/WidePath.h"

#include <windows.h>

std::wstring Utf16(std::string_view utf8) {
  // The system call fails on a length of zero, so empty text is answered here.
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring text(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
  return text;
}

std::string Utf8(std::wstring_view utf16) {
  if (utf16.empty()) return std::string();
  const int size = static_cast<int>(utf16.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

bool AnsiText(std::string_view utf8, std::string& ansi) {
  const std::wstring wide = Utf16(utf8);
  // A system whose ANSI code page is UTF-8 takes the text as it is (and
  // refuses the no-best-fit flag and the default-character report).
  if (GetACP() == CP_UTF8) {
    ansi = Utf8(wide);
    // Invalid bytes came back from Utf16 as replacement characters, so the round trip differs from
    // the input and gives false.
    return ansi == utf8;
  }
  ansi.clear();
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  BOOL defaulted = FALSE;
  const int length =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &defaulted);
  ansi.resize(static_cast<size_t>(length));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, ansi.data(), length, nullptr,
                      &defaulted);
  return length > 0 && !defaulted;
}
