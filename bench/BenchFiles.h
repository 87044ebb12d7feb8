// Files the benchmarks load: the bundled examples, and graphs of any length written for the run into a folder of
// its own that goes when the program ends.
#pragma once
#include <string>

namespace bench {

// A file's whole text.
std::string readText(const std::string& path);
// The same, false where the file cannot be read.
bool readText(const std::string& path, std::string& text);

// A graph file is told by its name: ".pbg".
bool isGraphFile(const std::string& path);

// examples/<name> in the source tree.
std::string exampleFile(const std::string& name);

// A graph of `nodes` copies of one small kernel, each reading the one before it, the first reading the input
// layer. Every node takes its `gain` from the graph parameter `gain`.
std::string chainGraphFile(int nodes);
// That graph parameter's value (its default, exact in the host's 16.16 fixed point) and the sampler input every
// node reads.
constexpr float kChainGain = 0.9375f;
constexpr char const* kChainInput = "src";

// The same file under a new name in the run's folder, so that the plug-in loads it as a file it has not seen.
std::string freshCopy(const std::string& path);
// A new file in the run's folder that renders as `path` does but whose shaders no process has seen: every kernel's
// evaluatePixel begins with an unused local of a value of its own.
std::string freshShaders(const std::string& path);

// A copy of the plug-in library in the run's folder, without the shader probe beside it.
std::string pluginWithoutProbe();

}  // namespace bench
