// The baseline's stages for the benchmarked files: shaders translated by the engine from the same file the
// plug-in loads, and the uniform values the plug-in writes for the file's default parameters. The engine's
// strings live in the host's memory.
#pragma once
#include <string>
#include <vector>

#include "GLBaseline.h"
#include "SimHost.h"

namespace bench {

struct Shaders {
  std::string vertex, fragment;
};

// What the plug-in does with a file's text before OpenGL sees it: every kernel parsed and translated (one pair for
// a kernel file, one per node for a graph). Needs host memory current.
std::vector<Shaders> translateText(const std::string& text, bool graph);
// The same in host memory of its own, made and ended with the call.
std::vector<Shaders> translateAlone(const std::string& text, bool graph);

// examples/twirl.pbk at that layer size: its centre defaults to the middle of the layer.
std::vector<GLBaseline::Stage> twirlStages(tsyhost::SimHost& host, int width, int height);
// chainGraphFile(nodes).
std::vector<GLBaseline::Stage> chainStages(tsyhost::SimHost& host, int nodes);

}  // namespace bench
