// The engine's only way to say something: three numbered channels whose callbacks the host side installs.
#pragma once
#include <cstdint>

enum PrinterType : int32_t {
  PrintDebug = 0,     // OpenGL error checks, dumps, compile and link headlines
  PrintNotice = 1,    // what the user should see: graph wiring errors, compile and link headlines
  PrintErrorLog = 2,  // shader names with their info logs, kept for the exported error log
};

// Installs the callback of one channel; null silences it, a channel outside 0..2 changes nothing.
void set_pbPrinter(void (*printer)(char const*), PrinterType channel);
// Passes text unchanged to the channel's callback, if the channel has one and the text is not null.
void pbPrint(char const* text, PrinterType channel);
