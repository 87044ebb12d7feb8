// One 1920x1080 frame of a one-node kernel at 8, 16 and 32 bits: through the render graph (render, read-back,
// clear), and through a minimal hand-written OpenGL path with the same shader (upload, one draw, read-back).
// The run ends with the ratio of the two for each depth.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AEGL_CGL.h"
#include "GLHeaders.h"
#include "ImageNode.h"
#include "Node.h"
#include "SimHost.h"
#include "aeLibInit.h"
#include "pb2glsl.h"
#include "pbGraph.h"
#include "pbKernelInfo.h"

namespace {

constexpr int W = 1920, H = 1080;

// Host memory and the plug-in's OpenGL context for the whole run.
struct Session {
  Session() : in(host.makeInData()), call(PF_Cmd_SMART_RENDER, 1, &in) {
    CreateCGL(&context);
    guard = std::make_unique<SetCGLContext>(context);
  }
  ~Session() {
    guard.reset();
    DeleteCGL(context);
  }
  tsyhost::SimHost host;
  PF_InData in;
  aeLibInit call;
  _CGLContextObject* context = nullptr;
  std::unique_ptr<SetCGLContext> guard;
};

Session& session() {
  static Session s;
  return s;
}

pbKernelInfo invertKernel() {
  pbKernelInfo k;
  k.setName("Invert");
  k.inputs.push_back(pbVariable(pbVariable::pbImage4, "src"));
  k.output = pbVariable(pbVariable::pbPixel4, "dst");
  k.body =
      "input image4 src;\noutput pixel4 dst;\n"
      "void evaluatePixel(){ pixel4 p = sampleNearest(src, outCoord()); dst = pixel4(1.0 - p.rgb, p.a); }\n";
  return k;
}

// A frame's host buffers: a grey ramp in, room for the result out.
struct Buffers {
  explicit Buffers(uint32_t channelSize) : size(channelSize), in(size_t{W} * H * 4 * size), out(in.size()) {
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7 % 127);
  }
  pbImage image(std::vector<uint8_t>& pixels) {
    pbImage i;
    i.layerIndex = 0;
    i.channelSize = size;
    i.channelCount = 4;
    i.width = W;
    i.height = H;
    i.rowLength = W;
    i.data = pixels.data();
    return i;
  }
  uint32_t size;
  std::vector<uint8_t> in, out;
};

// The frame as the effect renders it: render the graph, read the output node back, end the frame.
class GraphFrame {
 public:
  explicit GraphFrame(Buffers& buffers) : graph(new pbGraph(invertKernel(), pbGraph::eSwizzleARGB)) {
    graph->getImageNodeByIndex(0)->layerIndex = 0;
    info.output = buffers.image(buffers.out);
    info.inputs[0] = buffers.image(buffers.in);
    out = buffers.image(buffers.out);
  }
  ~GraphFrame() { delete graph; }
  void run() {
    graph->render(info);
    graph->nodes[graph->outputNodeIndex]->ReadPixels(out);
    graph->clear();
  }

 private:
  pbGraph* graph;
  RenderInfo info;
  pbImage out;
};

void BM_Graph(benchmark::State& state) {
  session();
  Buffers buffers(static_cast<uint32_t>(state.range(0)));
  GraphFrame frame(buffers);
  for (auto _ : state) {
    frame.run();
    benchmark::DoNotOptimize(buffers.out.data());
  }
}

// The least OpenGL that renders the same frame: textures and frame buffer made once, one upload, one draw, one
// read-back per frame.
void BM_Baseline(benchmark::State& state) {
  session();
  Buffers buffers(static_cast<uint32_t>(state.range(0)));
  const bool is16 = buffers.size == 2;
  const GLenum type = buffers.size == 1 ? GL_UNSIGNED_BYTE : is16 ? GL_UNSIGNED_SHORT : GL_FLOAT;
  const GLenum internal = buffers.size == 1 ? GL_RGBA8 : is16 ? GL_RGBA16 : GL_RGBA32F_ARB;

  aeString vertex, fragment;
  pbk2glsl(invertKernel(), vertex, fragment, pbGraph::eSwizzleARGB);
  auto stage = [](GLenum kind, const aeString& text) {
    GLuint s = glCreateShader(kind);
    char const* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint program = glCreateProgram();
  GLuint vs = stage(GL_VERTEX_SHADER, vertex), fs = stage(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);

  GLuint textures[2];
  glGenTextures(2, textures);
  for (GLuint t : textures) {
    glBindTexture(GL_TEXTURE_2D, t);
    // The graph's sampling state: the same texel reads, so the same pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, W, H, 0, GL_RGBA, type, nullptr);
  }
  GLuint fb;
  glGenFramebuffersEXT(1, &fb);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fb);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, textures[1], 0);
  glUseProgram(program);
  glUniform2f(glGetUniformLocation(program, "tsyk_compSize"), W, H);
  glUniform2f(glGetUniformLocation(program, "tsyk_downsamplingRate"), 1, 1);
  glUniform2f(glGetUniformLocation(program, "tsyk_outputPixelSize"), 1, 1);
  glUniform1i(glGetUniformLocation(program, "src"), 1);
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, W, 0, H);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, textures[0]);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);

  auto scale = [](float s) {
    for (GLenum c : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) glPixelTransferf(c, s);
  };
  for (auto _ : state) {
    if (is16) scale(2.0f);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_RGBA, type, buffers.in.data());
    if (is16) scale(0.5f);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(0, H);
    glVertex2d(W, H);
    glVertex2d(W, 0);
    glEnd();
    glReadPixels(0, 0, W, H, GL_RGBA, type, buffers.out.data());
    if (is16) scale(1.0f);
    benchmark::DoNotOptimize(buffers.out.data());
  }
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDeleteFramebuffersEXT(1, &fb);
  glDeleteTextures(2, textures);
  glDeleteProgram(program);

  // A baseline that renders other pixels would compare nothing.
  const std::vector<uint8_t> baseline = buffers.out;
  GraphFrame(buffers).run();
  if (baseline != buffers.out) state.SkipWithError("the baseline's pixels differ from the graph's");
}

BENCHMARK(BM_Graph)->Arg(1)->Arg(2)->Arg(4)->ArgName("bytes")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Baseline)->Arg(1)->Arg(2)->Arg(4)->ArgName("bytes")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Prints the usual table, then the graph's time over the baseline's for each depth.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      const auto slash = name.find('/');
      times[name.substr(slash)][name.substr(0, slash)] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [depth, t] : times) {
      if (!t.count("BM_Graph") || !t.count("BM_Baseline")) continue;
      std::printf("graph / baseline %s: %.2f\n", depth.c_str(), t.at("BM_Graph") / t.at("BM_Baseline"));
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
