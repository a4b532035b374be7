/*
 * Asks Windows for the name as UTF-16 and converts just the returned length to UTF-8.
 */
#include <windows.h>

#include "core/ComputerName.h"
#include "core/WidePath.h"

std::string ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &length) || length == 0) return std::string();
  return Utf8(std::wstring_view(name, length));
}
