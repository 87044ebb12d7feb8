// The system's relocatable memory handles of macOS (NewHandle and friends), standing in on Linux for the
// calls the macOS build makes when the host gives no handle callbacks. A handle is a pointer to a master pointer
// that points at the bytes; the bytes may move when the handle is resized, the handle never does.
#pragma once

typedef char** Handle;
typedef long Size;
typedef short OSErr;

enum { noErr = 0, memFullErr = -108, nilHandleErr = -109 };

// A handle of that many bytes, all zero; null when the memory cannot be had (MemError says why).
Handle NewHandle(Size byteCount);
void DisposeHandle(Handle h);
void SetHandleSize(Handle h, Size newSize);
// The result of the last of the calls above.
OSErr MemError();
