// The host's memory-handle suite, over the simulated host's heap of general plug-in memory handles.
#pragma once
#include "AE_GeneralPlug.h"
#include "SuiteRegistry.h"

namespace tsyhost {

void registerMemorySuite(SuiteRegistry& registry);

// A new handle holding `text` and, when asked, a terminating NUL: how the host hands texts back to a plug-in.
AEGP_MemHandle newTextHandle(const std::string& text, bool terminate = true);

}  // namespace tsyhost
