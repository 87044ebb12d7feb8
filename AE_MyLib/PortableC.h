// One name on every platform for a few C library jobs: part of a text, file opening, bounded copying, appending
// and formatting, and loading or saving a whole file. The Windows builds use the C runtime's size-bounded forms
// and open paths, which are UTF-8 everywhere, through their UTF-16 form. Blocks returned come from the C heap:
// release them with free.
#pragma once
#include <cstddef>
#include <cstdio>

// Format checks for the formatter behind each call: on Windows the bounded formatting is the C runtime's own,
// while vfprintf is MinGW's standard one.
#if defined(_WIN32)
#define TSY_BOUNDED_PRINTF_FORMAT(f, a) __attribute__((format(ms_printf, f, a)))
#define TSY_PRINTF_FORMAT(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#else
#define TSY_BOUNDED_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#define TSY_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#endif

// A new copy of the bytes from start up to, not including, end. A start below 0 counts from 0 and an end past the
// text from its end; null when the start lies past the end (a negative end included), for a null text, or when
// no memory is left. Equal positions give the empty text.
char const* substring(char const* text, int start, int end);

// The stream, also stored through `out` (null on failure).
FILE* MP_fopen(FILE** out, char const* path, char const* mode);
// At most `size` bytes, the NUL included; what does not fit is cut. Returns the length of the whole output, as
// C99's snprintf does, whatever was cut (negative when the format fails).
int MP_sprintf(char* destination, unsigned int size, char const* format, ...) TSY_BOUNDED_PRINTF_FORMAT(3, 4);
// Appends behind the destination's text, cutting what would not fit in `size` bytes with the NUL. A destination
// that holds no NUL within `size` bytes is left as it is.
char* MP_strcat(char* destination, unsigned int size, char const* source);
// The source whole when it is shorter than `size`, else its first size - 1 bytes and a NUL. Size 0 writes
// nothing.
void MP_strcpy(char* destination, unsigned int size, char const* source);
int MP_fprintf(FILE* stream, char const* format, ...) TSY_PRINTF_FORMAT(2, 3);

// The whole file in a new block with a NUL after it, the stream opened with `mode`. A short read (a text-mode
// stream on Windows) leaves the rest of the block zero. Null when the file cannot be opened, its size cannot be
// told (a pipe, a file that cannot seek to its end) or the block cannot be had.
char* loadFromFile(char const* path, char const* mode);
// The bytes as the whole content of the file at `path`, never a part of them: they go into a new file beside it
// that this save alone made and writes, a temporary named after the file (see TemporaryName.h), which takes the
// path's name, replacing any file there, only once whole and on disk, so saves of one file at once, from threads
// or processes, each put all of their bytes there or none, the last one renamed staying. Each save first removes
// the temporaries of the file that earlier saves left and whose saves are over (cut short with their process, say),
// never one of a save still under way nor a file of another name. On failure this save's temporary is removed, what
// was at the path stays as it was, and the result is false. The one failure after the rename is that of syncing
// the folder, which may leave the new name off the disk: the result is false, and the new file stands whole at the
// path. A folder that cannot be opened, or whose system syncs no folder, is not synced. On Windows, a file that
// another program holds open for a moment cannot be replaced: that is tried again for up to a second. The file
// gets what any new file gets under the process's umask for its permissions.
bool saveToFile(char const* path, void const* data, size_t bytes);
