/*
 * Formats diagnostic text into a fixed stack buffer and sends it to one of two places. _printf and
 * _vprintf send it to the debug output. dprintf splits it into up to three lines for the host's
 * Info panel.
 */
#include "aeTextOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "AEO_AdvApp.h"

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "UTFConvert.h"
#endif

namespace {

constexpr size_t kBufferSize = 1024;

// False, with nothing formatted, when the format itself does not fit.
bool format(char (&buf)[kBufferSize], char const* fmt, va_list ap) {
  // strnlen never reads more than the buffer's size, so a format without a terminator inside that
  // span is refused without being scanned further.
  if (!fmt || strnlen(fmt, kBufferSize) >= kBufferSize) return false;
  vsnprintf(buf, kBufferSize, fmt, ap);
  // Keeps the buffer terminated whatever vsnprintf did with output that was cut.
  buf[kBufferSize - 1] = '\0';
  return true;
}

}  // namespace

void _printf(char const* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  _vprintf(fmt, ap);
  va_end(ap);
}

void _vprintf(char const* fmt, va_list ap) {
  char buf[kBufferSize];
  // The fixed error text is far shorter than the buffer, so this nested call formats successfully
  // and the recursion stops after one step.
  if (!format(buf, fmt, ap)) return _printf("_printf error ;Message too large\n");
#ifdef _WIN32
  std::wstring wide;
  UTFConvert::_8to16(std::string(buf), wide);
  OutputDebugStringW(wide.c_str());
#else
  std::fputs(buf, stdout);
  std::fflush(stdout);
#endif
}

int dprintf(SPBasicSuite& basic, char const* fmt, ...) {
  char buf[kBufferSize];
  va_list ap;
  va_start(ap, fmt);
  const bool ok = format(buf, fmt, ap);
  va_end(ap);
  if (!ok) return dprintf(basic, "dprintf error ;Message too large\n");
  // The first two line feeds become terminators, which gives three C strings; a missing line is
  // passed as null.
  char* line2 = std::strchr(buf, '\n');
  char* line3 = nullptr;
  if (line2) {
    *line2++ = '\0';
    line3 = std::strchr(line2, '\n');
    if (line3) *line3++ = '\0';
  }
  return AEO::AdvApp::InfoDrawText3(basic, buf, line2, line3);
}

void _exportMessage(char const*, char const*, ...) {}

void aeWriteLog::log(char const*, ...) {}

void aeWriteLog::logNchars(int, char const*) {}
