// The command line of tsyhost: what to run the plug-in on and what to do with the result.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tsyhost {

struct TsyhostOptions {
  enum Mode { Render, Info, Pattern, SelfCheck } mode = Render;
  enum Choose { ByMarker, ByDialog } choose = ByMarker;
  std::string plugin;
  std::string file;    // the .pbk or .pbg file the effect loads
  std::string input;   // the effect's layer (PNG or OpenEXR); empty: a generated test picture
  int inputWidth = 256, inputHeight = 192;
  std::vector<std::pair<int, std::string>> layers;        // layer parameter (1 to 3) and its image
  std::vector<std::pair<std::string, std::string>> sets;  // kernel parameter name and value text
  int depth = 8;
  int frames = 1;
  std::string output;
  std::string errorLog;  // where the plug-in's error log goes ("-": the standard output); empty: nowhere
};

// Reads argv; false with a message for anything malformed.
bool parseTsyhostOptions(int argc, const char* const* argv, TsyhostOptions& options, std::string& error);
const char* tsyhostUsage();

// The output file of frame n of `frames`: the name itself for one frame, else the name with "_0000" (the frame
// number) before its extension.
std::string frameFileName(const std::string& output, int frame, int frames);

}  // namespace tsyhost
