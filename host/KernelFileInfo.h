// What a kernel or graph file offers the user: its parameters in order, and the bank slots the effect gives them.
// The file is read with the engine's own readers and the slots are handed out by the effect's own assignment, so
// the command-line host names parameters exactly as the kernel does.
#pragma once
#include <string>
#include <vector>

#include "EffectSession.h"

namespace tsyhost {

// False with a message when the file cannot be read or parsed.
bool readFileSlots(SimHost& host, const std::string& path, std::vector<EffectSession::SlotRun>& runs,
                   std::string& error);

}  // namespace tsyhost
