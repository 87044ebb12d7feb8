// What a kernel or graph file offers the user: its parameters in order, and the bank slots the effect gives them.
// The file is read with the engine's own readers and the slots are handed out by the effect's own assignment, so
// the command-line host names parameters exactly as the kernel does.
#pragma once
#include <string>
#include <vector>

#include "EffectSession.h"

namespace tsyhost {

// Why the effect cannot be given this file at all: a name that is not .pbk or .pbg, a file that is missing, cannot
// be read or is not a regular file, or one larger than the plug-in reads. Empty when none of these holds.
std::string fileProblem(const std::string& path);

// What the file's content lacks or names wrongly, as the engine's own readers see it: a kernel file that holds no
// kernel, or a graph whose wiring names something it does not hold (a node's kernel, a connection's image, node or
// node input). The plug-in drops such a connection without a word and renders what is left, and a kernel it cannot
// find leaves the node without shaders. Empty when nothing is found, also when the file holds no graph the engine
// can read (the plug-in reports that itself).
std::string contentFault(SimHost& host, const std::string& path);

// False with a message when the file cannot be read or parsed.
bool readFileSlots(SimHost& host, const std::string& path, std::vector<EffectSession::SlotRun>& runs,
                   std::string& error);

}  // namespace tsyhost
