// Message boxes and file and folder pickers, shown by having the host run short scripts. Every caller text goes
// into the script as an escaped double-quoted literal, so no text can end the literal or add code.
#pragma once
#include "SPBasic.h"
#include "aeString.h"

struct ScriptUI {
  static void alert(SPBasicSuite& basic, char const* message, char const* title, bool errorIcon);
  // True when the user answered yes.
  static bool confirm(SPBasicSuite& basic, char const* title, char const* message, bool noAsDefault);
  // True when a file was chosen; `out` gets its full path, or the empty text.
  static bool fileOpenDialog2(SPBasicSuite& basic, char const* prompt, char const* filter, aeString& out);
  // True when a folder was chosen; `out` gets the script's result text.
  static bool folderSelectDialog2(SPBasicSuite& basic, char const* prompt, aeString& out);
  // The chosen path's first min(length, size) bytes and a NUL into `buffer`, which holds size + 1 bytes; the count
  // copied (0 when nothing was chosen).
  static unsigned int fileOpenDialog(SPBasicSuite& basic, char const* prompt, char const* filter, unsigned int size,
                                     char* buffer);
  static unsigned int folderSelectDialog(SPBasicSuite& basic, char const* prompt, unsigned int size, char* buffer);

  // The text up to its first NUL, safe inside a double-quoted script literal.
  static aeString escapeSquenceToString(aeString const& text);
};
