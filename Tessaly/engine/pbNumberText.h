// Number reading for kernel metadata and graph files: independent of the process locale, and clamped instead of
// undefined where a value does not fit.
#pragma once
#include <cstdint>

// Like scanf's "%d": optional white space and sign, then decimal digits; the value is clamped to 32 bits. Returns the
// end of what was read, or null when no number begins there (the output is then untouched).
char const* pbScanInt(char const* s, int32_t* out);

// Like scanf's "%f": optional white space and sign, then a decimal number with an optional exponent, or a
// hexadecimal integer after "0x". Finite values beyond the float range become the largest float of that sign.
// Returns the end of what was read, or null when no number begins there (the output is then untouched).
char const* pbScanFloat(char const* s, float* out);
