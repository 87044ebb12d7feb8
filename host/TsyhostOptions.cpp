/*
 * Turns tsyhost's argv into a TsyhostOptions and checks it, and derives the output name of each
 * frame. After the command, options are matched in any order; a scalar option given twice keeps
 * its last value, while --layer and --set accumulate. Fields not named on the command line keep
 * whatever the caller's object already held.
 */
#include "TsyhostOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ImageFile.h"

namespace tsyhost {

namespace {

// Accepts only a whole base-10 number within lo..hi: an empty text or trailing characters fail,
// and a value too large for long comes back clamped by strtol and then fails the range test.
bool toInt(const char* text, int lo, int hi, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

const char* tsyhostUsage() {
  return "usage:\n"
         "  tsyhost render FILE.pbk|FILE.pbg [--dialog] [--input IMAGE | --size WxH] [--layer N=IMAGE]...\n"
         "                 [--set NAME=VALUE]... [--depth 8|16|32] [--frames N] [--error-log LOG] --output IMAGE\n"
         "  tsyhost info FILE.pbk|FILE.pbg [--dialog] [--error-log LOG]\n"
         "  tsyhost pattern IMAGE [--size WxH]\n"
         "  tsyhost --self-check\n"
         "options:\n"
         "  --dialog          choose the file in the effect's options dialog instead of a layer marker\n"
         "  --layer N=IMAGE   the image of layer parameter N (1 to 3), for graphs with several inputs\n"
         "  --set NAME=VALUE  a kernel parameter by its name; vectors as 1,2,3; booleans true or false\n"
         "  --plugin PATH     the plug-in library to load\n"
         "  --error-log LOG   write the plug-in's error log there (- for the standard output), followed by what\n"
         "                    the plug-in printed (the texts of shaders that failed)\n"
         "images are PNG (8 or 16 bits) or OpenEXR (32-bit float); an output at depth 16 is a 16-bit PNG\n"
         "whatever the plug-in reports as an error fails the run: one line names the file and the first error,\n"
         "no image is written, and the exit status is 1\n";
}

bool parseTsyhostOptions(int argc, const char* const* argv, TsyhostOptions& o, std::string& error) {
  int i = 1;
  if (i >= argc) {
    error = "no command given";
    return false;
  }
  const std::string cmd = argv[i++];
  if (cmd == "render") o.mode = TsyhostOptions::Render;
  else if (cmd == "info") o.mode = TsyhostOptions::Info;
  else if (cmd == "pattern") o.mode = TsyhostOptions::Pattern;
  else if (cmd == "--self-check") o.mode = TsyhostOptions::SelfCheck;
  else {
    error = "unknown command '" + cmd + "'";
    return false;
  }
  bool sawFile = false;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    // An option at the end with no value behind it matches none of the branches below and is
    // reported as an unexpected argument.
    const bool hasValue = i + 1 < argc;
    auto value = [&]() { return std::string(argv[++i]); };
    if (a == "--dialog") {
      o.choose = TsyhostOptions::ByDialog;
    } else if (a == "--plugin" && hasValue) {
      o.plugin = value();
    } else if (a == "--input" && hasValue) {
      o.input = value();
    } else if (a == "--output" && hasValue) {
      o.output = value();
    } else if (a == "--error-log" && hasValue && (o.mode == TsyhostOptions::Render || o.mode == TsyhostOptions::Info)) {
      o.errorLog = value();
    } else if (a == "--size" && hasValue) {
      const std::string s = value();
      // "640x480" splits at the first 'x'; "x480" or "640x" leave an empty side, which toInt
      // rejects.
      const size_t x = s.find('x');
      if (x == std::string::npos || !toInt(s.substr(0, x).c_str(), 1, 16384, o.inputWidth) ||
          !toInt(s.substr(x + 1).c_str(), 1, 16384, o.inputHeight)) {
        error = "bad --size '" + s + "' (expected WxH, 1 to 16384)";
        return false;
      }
    } else if (a == "--depth" && hasValue) {
      const std::string s = value();
      // The range 8..32 screens out junk and the second test keeps only the three depths, so 24
      // fails.
      if (!toInt(s.c_str(), 8, 32, o.depth) || (o.depth != 8 && o.depth != 16 && o.depth != 32)) {
        error = "bad --depth '" + s + "' (8, 16 or 32)";
        return false;
      }
    } else if (a == "--frames" && hasValue) {
      const std::string s = value();
      if (!toInt(s.c_str(), 1, 100000, o.frames)) {
        error = "bad --frames '" + s + "'";
        return false;
      }
    } else if (a == "--layer" && hasValue) {
      const std::string s = value();
      const size_t eq = s.find('=');
      int n = 0;
      // "2=bg.png" gives layer 2; "2=" fails because the image name would be empty.
      if (eq == std::string::npos || !toInt(s.substr(0, eq).c_str(), 1, 3, n) || eq + 1 == s.size()) {
        error = "bad --layer '" + s + "' (expected N=IMAGE with N from 1 to 3)";
        return false;
      }
      o.layers.emplace_back(n, s.substr(eq + 1));
    } else if (a == "--set" && hasValue) {
      const std::string s = value();
      const size_t eq = s.find('=');
      // The split is at the first '=', so "a=b=c" sets a to "b=c"; an empty value is kept, an
      // empty name fails.
      if (eq == std::string::npos || eq == 0) {
        error = "bad --set '" + s + "' (expected NAME=VALUE)";
        return false;
      }
      o.sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
    } else if (!a.empty() && a[0] != '-' && !sawFile) {
      (o.mode == TsyhostOptions::Pattern ? o.output : o.file) = a;
      sawFile = true;
    } else {
      error = "unexpected argument '" + a + "'";
      return false;
    }
  }
  // Self-check needs neither a file nor an output.
  if ((o.mode == TsyhostOptions::Render || o.mode == TsyhostOptions::Info) && o.file.empty()) {
    error = "no .pbk or .pbg file given";
    return false;
  }
  if (o.mode == TsyhostOptions::Render || o.mode == TsyhostOptions::Pattern) {
    if (o.output.empty()) {
      error = "no output image given";
      return false;
    }
    if (imageKind(o.output).empty()) {
      error = "output '" + o.output + "' is neither .png nor .exr";
      return false;
    }
  }
  return true;
}

// For "out/render.png", frame 7 of 10 gives "out/render_0007.png"; a dot that lies only in a
// folder name, as in "out.d/render", is not taken for an extension and gives "out.d/render_0007".
// The frame number is used as given.
std::string frameFileName(const std::string& output, int frame, int frames) {
  if (frames <= 1) return output;
  char number[16];
  std::snprintf(number, sizeof number, "_%04d", frame);
  const size_t dot = output.rfind('.');
  const size_t slash = output.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return output + number;
  return output.substr(0, dot) + number + output.substr(dot);
}

}  // namespace tsyhost
