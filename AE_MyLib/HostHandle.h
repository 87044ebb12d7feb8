// Memory handles through a call's handle callbacks. The macOS build (and Linux, which follows it) falls back to
// the system's handles when the host gives no new or no dispose callback; the Windows builds always use the host's.
// Whichever pair the call data selects makes, resizes and disposes a handle, so a handle always goes back to the
// allocator it came from as long as the same call data is used.
#pragma once
#include <cstddef>
#include <cstdint>

#include "AE_Effect.h"

// The size of a handle holding n elements of elementSize bytes; false, with *bytes untouched, when it passes the
// 32 bits in which handles are measured.
bool handleBytes(uint64_t n, size_t elementSize, A_u_long* bytes);

// A new handle of size bytes; null when none can be had.
PF_Handle hostNewHandle(const PF_InData* in_data, A_u_long size);
// Resizes in place: the handle stays, its data may move and keeps its first bytes. On error nothing changed.
PF_Err hostResizeHandle(const PF_InData* in_data, A_u_long size, PF_Handle* handle);
void hostDisposeHandle(const PF_InData* in_data, PF_Handle handle);
