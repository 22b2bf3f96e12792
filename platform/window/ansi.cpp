// Upper-casing a text in the program's character set.
#include "platform/kernel/text.h"
#include "platform/window/user.h"

LPSTR AnsiUpper(LPSTR lpString) {
  if (lpString == nullptr) return lpString;
  for (char* pch = lpString; *pch != '\0'; ++pch) *pch = static_cast<char>(Cp1252Upper(static_cast<BYTE>(*pch)));
  return lpString;
}
