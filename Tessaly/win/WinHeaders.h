// <windows.h> for the plug-in's own code, less the macros whose names clash with the host's API.
#pragma once
#include <windows.h>

// winbase.h's alias of GetTickCount would rewrite the layer wrapper's GetCurrentTime.
#undef GetCurrentTime
