// Diagnostic text: _printf to the debug output, dprintf to the host's Info panel as up to three lines.
//
// Both format into a 1024-byte buffer: longer output is cut to 1023 bytes, and a format of 1024 bytes or more is
// replaced by a fixed error text. Outside text must travel as an argument ("%s"), never as the format.
#pragma once
#include <cstdarg>

#include "SPBasic.h"

#if defined(__GNUC__) || defined(__clang__)
#define AE_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define AE_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

// Standard output here and on macOS, the debugger's output on Windows. Needs no host call.
void _printf(char const* format, ...) AE_PRINTF_FORMAT(1, 2);
// _printf for callers that take a format and arguments of their own.
void _vprintf(char const* format, va_list args) AE_PRINTF_FORMAT(1, 0);

// Line feeds split the text into the Info panel's three lines; the third keeps any later line feeds. Returns the
// host's code.
int dprintf(SPBasicSuite& basic, char const* format, ...) AE_PRINTF_FORMAT(2, 3);

// Kept for callers of the library; they do nothing.
void _exportMessage(char const* what, char const* format, ...) AE_PRINTF_FORMAT(2, 3);

class aeWriteLog {
 public:
  aeWriteLog() = default;
  void log(char const* format, ...) AE_PRINTF_FORMAT(2, 3);
  void logNchars(int count, char const* text);
};
