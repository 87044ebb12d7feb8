/*
 * Keeps one callback per channel in file-level pointers that start null. slotOf maps a channel to
 * its pointer and gives null for values outside the enum, which both setting and printing then
 * ignore.
 */
#include "pbPrint.h"

namespace {

typedef void (*Printer)(char const*);
Printer _cprint = nullptr;
Printer _dprint = nullptr;
Printer _eprint = nullptr;

Printer* slotOf(PrinterType channel) {
  switch (channel) {
    case PrintDebug:
      return &_cprint;
    case PrintNotice:
      return &_dprint;
    case PrintErrorLog:
      return &_eprint;
  }
  return nullptr;
}

}  // namespace

void set_pbPrinter(void (*printer)(char const*), PrinterType channel) {
  if (Printer* slot = slotOf(channel)) *slot = printer;
}

void pbPrint(char const* text, PrinterType channel) {
  Printer* slot = slotOf(channel);
  if (text && slot && *slot) (*slot)(text);
}
