// The command-line host run as a user runs it: whatever goes wrong ends the run with one line that names the file
// and the first error, exit status 1 and no image written; what goes right writes its image safely.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FileAccess.h"
#include "ImageFile.h"
#include "TempFolder.h"
#include "TestPattern.h"
#include "RepeatedText.h"
#include "TsyhostOptions.h"

namespace {

using namespace tsyhost;

const char kKernel[] = R"(<languageVersion : 1.0;>
kernel Half < namespace : "tessaly.tests"; vendor : "Tessaly"; version : 1; >
{
    input image4 src;
    output pixel4 dst;
    void evaluatePixel() { pixel4 p = sampleNearest(src, outCoord()); dst = pixel4(p.rgb * 0.5, p.a); }
}
)";

// Two nodes: a blend of two images, then a scale; every name below is replaced in a case to break the wiring.
const char kGraph[] = R"(<?xml version="1.0" encoding="utf-8"?>
<graph name="Pair" languageVersion="1">
  <parameter name="gain" type="float"><metadata name="defaultValue" value="0.5"/></parameter>
  <inputImage type="image4" name="first"/>
  <inputImage type="image4" name="second"/>
  <outputImage type="image4" name="result"/>
  <kernel><![CDATA[<languageVersion : 1.0;>
kernel Blend < namespace : "t"; vendor : "t"; version : 1; >
{
    input image4 base;
    input image4 top;
    output pixel4 dst;
    void evaluatePixel() { dst = (sampleNearest(base, outCoord()) + sampleNearest(top, outCoord())) * 0.5; }
}
]]></kernel>
  <kernel><![CDATA[<languageVersion : 1.0;>
kernel Scale < namespace : "t"; vendor : "t"; version : 1; >
{
    input image4 src;
    output pixel4 dst;
    parameter float k;
    void evaluatePixel() { dst = sampleNearest(src, outCoord()) * k; }
}
]]></kernel>
  <node id="blend" name="Blend" namespace="t" vendor="t" version="1"/>
  <node id="scale" name="Scale" namespace="t" vendor="t" version="1">
    <evaluateParameters><![CDATA[void evaluateParameters() { scale::k = gain; }]]></evaluateParameters>
  </node>
  <connect fromImage="first" toNode="blend" toInput="base"/>
  <connect fromImage="second" toNode="blend" toInput="top"/>
  <connect fromNode="blend" fromOutput="dst" toNode="scale" toInput="src"/>
  <connect fromNode="scale" fromOutput="dst" toImage="result"/>
</graph>
)";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  return at == std::string::npos ? "<" + from + " not found>" : text.replace(at, from.size(), to);
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Tsyhost : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = folder.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string path(const std::string& name) const { return folder.path() + "/" + name; }

  static ChildResult tsyhost(std::vector<std::string> args, rlim_t fileSizeLimit = 0,
                             const std::vector<std::string>& environment = {}) {
    args.insert(args.begin(), TSY_TSYHOST_PATH);
    return runProgram(args, fileSizeLimit, environment);
  }

  // The run failed the way every failure must: status 1, one line on the standard error that starts with the file
  // and holds `what`, no image, and no shader texts on the standard output (which holds nothing at all, or for
  // info what it could read of a file that loaded).
  void expectFailure(const ChildResult& r, const std::string& file, const std::string& what,
                     const std::string& image) {
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_EQ(r.err.rfind("tsyhost: " + file + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(what), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("!!!"), std::string::npos) << "the plug-in's notice marker: " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty() || r.out.rfind(file + "\neffect name: ", 0) == 0) << r.out;
    EXPECT_EQ(r.out.find("#define"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(image));
  }

  TempFolder folder{"tsy-tsyhost-"};
};

// Each broken file is a case of its own, so that the two runs of tsyhost each takes (slow under the sanitizers)
// are timed on their own and run beside the others.
struct BrokenFile {
  enum Kind { Text, None, Folder, Oversized };
  std::string name;
  Kind kind;
  std::string text;       // the file's content, for kind Text
  std::string what;       // part of the one line that must say why
  bool last = false;      // the line ends with it: nothing is said twice
  // Run with the check of shader texts off, so that the shader probe alone stands before the driver, and with Mesa's
  // shader cache off, so that the driver compiles what it once compiled elsewhere.
  bool modelOff = false;
};

void PrintTo(const BrokenFile& c, std::ostream* os) { *os << c.name; }

class TsyhostBrokenFile : public Tsyhost, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(TsyhostBrokenFile, FailsWithOneLineAndNoImage) {
  ASSERT_TRUE(folder.made());
  const BrokenFile& c = GetParam();
  ASSERT_EQ(c.text.find("not found>"), std::string::npos) << c.text;
  if (c.kind == BrokenFile::Text) file(c.name, c.text);
  if (c.kind == BrokenFile::Folder) std::filesystem::create_directory(path(c.name));
  if (c.kind == BrokenFile::Oversized) {
    file(c.name, "");
    ASSERT_EQ(truncate(path(c.name).c_str(), kMaxLoadableFileSize + 1), 0);
  }
  const std::vector<std::string> environment =
      c.modelOff ? std::vector<std::string>{"TSY_SHADER_MODEL=off", "MESA_SHADER_CACHE_DISABLE=true"}
                 : std::vector<std::string>{};
  const ChildResult render = tsyhost({"render", path(c.name), "--output", path("out.png")}, 0, environment);
  expectFailure(render, path(c.name), c.what, path("out.png"));
  if (c.last) {
    EXPECT_EQ(render.err.substr(render.err.size() - std::min(render.err.size(), c.what.size() + 1)), c.what + "\n");
  }
  EXPECT_EQ(render.out, "");
  expectFailure(tsyhost({"info", path(c.name)}, 0, environment), path(c.name), c.what, path("out.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, TsyhostBrokenFile,
    ::testing::Values(
        BrokenFile{"empty.pbk", BrokenFile::Text, "", "holds no kernel"},
        BrokenFile{"garbage.pbk", BrokenFile::Text, "\x01\x02 not a shader }}}", "holds no kernel"},
        BrokenFile{"syntax.pbk", BrokenFile::Text, replaced(kKernel, "p.rgb * 0.5", "p.rgb * "),
                   "Half vertex shader failed to compile: 0:"},
        BrokenFile{"notes.txt", BrokenFile::Text, "some notes", "not a kernel (.pbk) or graph (.pbg) file"},
        BrokenFile{"missing.pbk", BrokenFile::None, "", "cannot be read: No such file or directory"},
        BrokenFile{"missing.pbg", BrokenFile::None, "", "cannot be read: No such file or directory"},
        BrokenFile{"folder.pbg", BrokenFile::Folder, "", "is a folder, not a file"},
        BrokenFile{"big.pbg", BrokenFile::Oversized, "", "more than the 64 MiB a kernel or graph file may have"},
        BrokenFile{"notxml.pbg", BrokenFile::Text, "<graph name=", "Graph file could not be read:"},
        BrokenFile{"kernel.pbg", BrokenFile::Text,
                   replaced(kGraph, "name=\"Scale\" namespace", "name=\"Nope\" namespace"),
                   "node 'scale' runs kernel 'Nope', which the graph does not hold"},
        BrokenFile{"node.pbg", BrokenFile::Text, replaced(kGraph, "toNode=\"scale\"", "toNode=\"nope\""),
                   "a connection goes into node 'nope', which the graph does not hold"},
        BrokenFile{"image.pbg", BrokenFile::Text, replaced(kGraph, "fromImage=\"second\"", "fromImage=\"nope\""),
                   "a connection comes from image 'nope', which the graph does not hold"},
        BrokenFile{"input.pbg", BrokenFile::Text, replaced(kGraph, "toInput=\"top\"", "toInput=\"nope\""),
                   "a connection goes into input 'nope' of node 'blend', which its kernel 'Blend' does not have"},
        BrokenFile{"output.pbg", BrokenFile::Text,
                   replaced(kGraph, "fromNode=\"scale\" fromOutput=\"dst\" toImage", "fromNode=\"nope\" toImage"),
                   "the output comes from 'nope', which the graph does not hold"},
        BrokenFile{"nooutput.pbg", BrokenFile::Text,
                   replaced(kGraph, "toImage=\"result\"", "toNode=\"blend\" toInput=\"base\""), "No output node."},
        BrokenFile{"parameter.pbg", BrokenFile::Text, replaced(kGraph, "scale::k = gain;", "scale::k = nope;"),
                   "scale vertex shader failed to compile: 0:"},
        // Past a limit of the driver's compiler: refused before the driver sees it, the line and the limit named.
        BrokenFile{"deep.pbk", BrokenFile::Text, replaced(kKernel, "p.rgb * 0.5", "p.rgb" + repeated(300, " * 0.5")),
                   "Kernel Half not compiled: past a limit of the shader compiler; line 6, in evaluatePixel: an "
                   "expression more than 256 levels deep",
                   true},
        BrokenFile{"deep.pbg", BrokenFile::Text,
                   replaced(kGraph, "scale::k = gain;", "scale::k = gain" + repeated(300, " + gain") + ";"),
                   "Node scale (kernel Scale) not compiled: past a limit of the shader compiler; line 1 of "
                   "evaluateParameters: an expression more than 256 levels deep",
                   true},
        // With the check off, the same kind of expression, deep enough to overflow the stack of the driver's
        // compiler: the shader probe takes it first and dies of it, and tsyhost lives to say so.
        BrokenFile{"crash.pbk", BrokenFile::Text,
                   replaced(kKernel, "p.rgb * 0.5", "p.rgb" + repeated(3000, " + p.rgb")),
                   "Kernel Half not compiled: the driver's compiler crashed (SIGSEGV) while compiling the vertex "
                   "shader",
                   true, true},
        BrokenFile{"crash.pbg", BrokenFile::Text,
                   replaced(kGraph, "scale::k = gain;", "scale::k = gain" + repeated(3000, " + gain") + ";"),
                   "Node scale (kernel Scale) not compiled: the driver's compiler crashed (SIGSEGV) while compiling "
                   "the vertex shader",
                   true, true}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

// What kKernel makes of the 8x4 test picture, rendered at 32 bits into an OpenEXR file.
void expectHalvedPattern(const std::string& path) {
  Image out;
  std::string error;
  ASSERT_TRUE(readImage(path, out, error)) << error;
  const Image in = makeTestPattern(8, 4);
  ASSERT_EQ(out.rgba.size(), in.rgba.size());
  for (size_t i = 0; i < in.rgba.size(); ++i) EXPECT_FLOAT_EQ(out.rgba[i], i % 4 == 3 ? in.rgba[i] : in.rgba[i] * 0.5f);
}

TEST_F(Tsyhost, AWorkingFileRendersItsImageAndSaysSo) {
  ASSERT_TRUE(folder.made());
  const std::string kernel = file("half.pbk", kKernel);
  const ChildResult r = tsyhost({"render", kernel, "--size", "8x4", "--output", path("out.exr"), "--depth", "32"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, "wrote " + path("out.exr") + "\n");
  EXPECT_EQ(r.err, "");
  expectHalvedPattern(path("out.exr"));
}

// The size limit is the plug-in's own: a kernel padded out to exactly the most the plug-in reads is given to it and
// renders (one byte more is refused, above).
TEST_F(Tsyhost, AFileOfTheMostThePluginReadsRenders) {
  ASSERT_TRUE(folder.made());
  std::string text = kKernel;
  text.resize(kMaxLoadableFileSize, '\n');
  const std::string kernel = file("largest.pbk", text);
  ASSERT_EQ(std::filesystem::file_size(kernel), kMaxLoadableFileSize);
  const ChildResult r = tsyhost({"render", kernel, "--size", "8x4", "--output", path("out.exr"), "--depth", "32"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  expectHalvedPattern(path("out.exr"));
}

// Something the plug-in reports while a frame renders (here a notice the host is made to show during one frame of
// three) ends the run at that frame: status 1, one line naming the file, the frame and the notice, and no image of
// that frame or any after it. The frames before it rendered cleanly and stay written.
TEST_F(Tsyhost, ANoticeWhileAFrameRendersEndsTheRunAtThatFrame) {
  ASSERT_TRUE(folder.made());
  const std::string kernel = file("half.pbk", kKernel);
  const int frames = 3;
  for (int failing = 0; failing < frames; ++failing) {
    SCOPED_TRACE(failing);
    const ChildResult r =
        tsyhost({"render", kernel, "--size", "8x4", "--frames", std::to_string(frames), "--output", path("out.png")}, 0,
                {"TSY_FRAME_NOTICE=" + std::to_string(failing) + ":!!!Half: the render went wrong"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "tsyhost: " + kernel + ": frame " + std::to_string(failing) + ": Half: the render went wrong\n");
    std::string wrote;
    for (int f = 0; f < frames; ++f) {
      const std::string image = frameFileName(path("out.png"), f, frames);
      EXPECT_EQ(std::filesystem::exists(image), f < failing) << image;
      if (f < failing) wrote += "wrote " + image + "\n";
      std::filesystem::remove(image);
    }
    EXPECT_EQ(r.out, wrote);
  }
}

// The whole error log on request: the plug-in's log (each failed stage with the driver's info log) followed by
// the shader texts it printed; the run still fails.
TEST_F(Tsyhost, TheErrorLogIsWrittenOnRequest) {
  ASSERT_TRUE(folder.made());
  const std::string kernel = file("syntax.pbk", replaced(kKernel, "p.rgb * 0.5", "p.rgb * "));
  const ChildResult r = tsyhost({"render", kernel, "--error-log", path("log.txt"), "--output", path("out.png")});
  expectFailure(r, kernel, "failed to compile", path("out.png"));
  const std::string log = readBytes(path("log.txt"));
  EXPECT_EQ(log.rfind("Linux", 0), 0u) << log;
  EXPECT_NE(log.find("\nHalf(v)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\nHalf(f)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("What the plug-in printed:\n"), std::string::npos) << log;
  EXPECT_NE(log.find("p.rgb * ,"), std::string::npos) << "the failing shader's text";

  const ChildResult printed = tsyhost({"info", kernel, "--error-log", "-"});
  EXPECT_EQ(printed.exitStatus, 1);
  EXPECT_NE(printed.out.find("\nHalf(f)\n"), std::string::npos) << printed.out;
}

// Rendering a picture over itself when the disk cannot take the new one (a file-size limit here): the run fails
// and the picture it read is still there, whole.
TEST_F(Tsyhost, AFailedWriteKeepsTheImageItWouldReplace) {
  ASSERT_TRUE(folder.made());
  const std::string kernel = file("half.pbk", kKernel);
  Image picture = makeTestPattern(96, 64);
  uint32_t state = 7;
  for (float& v : picture.rgba) v = static_cast<float>((state = state * 1664525u + 1013904223u) >> 8) / 16777216.0f;
  std::string error;
  ASSERT_TRUE(writeImage(path("picture.png"), picture, 8, error)) << error;
  const std::string before = readBytes(path("picture.png"));
  const ChildResult r =
      tsyhost({"render", kernel, "--input", path("picture.png"), "--output", path("picture.png")}, before.size() / 2);
  EXPECT_EQ(r.exitStatus, 1) << r.err;
  EXPECT_EQ(r.err.rfind("tsyhost: " + path("picture.png") + ": ", 0), 0u) << r.err;
  EXPECT_EQ(readBytes(path("picture.png")), before);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

}  // namespace
