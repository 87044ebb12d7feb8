/*
 * Formats into a 1024-byte buffer, cutting longer text, then hands it to the debugger.
 */
#include "WinDebugPrint.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

void winDebugPrint(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  OutputDebugStringA(text);
}
