// The baseline's stages for the benchmarked files: shaders translated by the engine from the same file the
// plug-in loads, and the uniform values the plug-in writes for the file's default parameters. The engine's
// strings live in the host's memory.
#pragma once
#include <vector>

#include "GLBaseline.h"
#include "SimHost.h"

namespace bench {

// examples/twirl.pbk at that layer size: its centre defaults to the middle of the layer.
std::vector<GLBaseline::Stage> twirlStages(tsyhost::SimHost& host, int width, int height);
// chainGraphFile(nodes).
std::vector<GLBaseline::Stage> chainStages(tsyhost::SimHost& host, int nodes);

}  // namespace bench
