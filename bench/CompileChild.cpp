#include "CompileChild.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

#include "AEGL_CGL.h"
#include "BaselineStages.h"
#include "GLHeaders.h"
#include "GLRenderTarget.h"
#include "OnStack.h"
#include "SweepKernels.h"

#if defined(__SANITIZE_ADDRESS__)
// A sanitized build's child must still die of the driver's stack overflow by its signal, as a release build's does,
// rather than have the sanitizer report it and exit with a status of its own. Options set in ASAN_OPTIONS still win.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() { return "handle_segv=0"; }
#endif

namespace bench {

namespace {

constexpr int kTargetSize = 16;

void report(const std::string& line) {
  const std::string text = kReportPrefix + line + "\n";
  // One write per line: a write that small to a pipe never interleaves with what the driver prints.
  if (write(STDOUT_FILENO, text.data(), text.size()) < 0) _exit(3);
}

// The processor time the process has spent: what the driver's work costs, whatever else the machine is doing (a shared
// machine stretches the time on the clock, not this).
double processorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double since(double start) { return processorSeconds() - start; }

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

// Drivers may put warnings first; the first line that names an error is the useful one. Mesa's linker runs its
// errors together on one line, so that line ends where the next error begins.
std::string firstErrorLine(const std::string& log) {
  const auto at = log.find("error");
  const auto start = at == std::string::npos ? 0 : log.rfind('\n', at) + 1;
  const auto next = at == std::string::npos ? std::string::npos : log.find("error:", at + 6);
  const auto end = std::min(log.find('\n', start), next);
  return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A small target to draw into and a small texture bound for the kernel's input, made as the plug-in makes its
// own (linear, transparent black past the edges: llvmpipe's code for a texture read depends on it, and this is its
// costliest); the viewport and matrices put a quad of the target's size over all of it, as the plug-in draws a
// pass.
void makeTarget() {
  GLRenderTarget target;
  target.create();
  target.resize(GL_RGBA8, kTargetSize, kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.frameBuffer);
  createSampledTexture();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTargetSize, kTargetSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glViewport(0, 0, kTargetSize, kTargetSize);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, kTargetSize, 0, kTargetSize);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Compiles both stages; the error names the stage that failed.
bool compileStages(const Shaders& s, GLuint& vertex, GLuint& fragment, std::string& error) {
  auto compile = [&](GLenum kind, const std::string& text) {
    const GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
  };
  vertex = compile(GL_VERTEX_SHADER, s.vertex);
  fragment = compile(GL_FRAGMENT_SHADER, s.fragment);
  for (GLuint shader : {vertex, fragment}) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) continue;
    char log[4096] = {0};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = (shader == vertex ? "vertex: " : "fragment: ") + firstErrorLine(log);
    return false;
  }
  return true;
}

bool linkStages(GLuint program, GLuint vertex, GLuint fragment, std::string& error) {
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return true;
  char log[4096] = {0};
  glGetProgramInfoLog(program, sizeof log, nullptr, log);
  error = "link: " + firstErrorLine(log);
  return false;
}

// One quad with the program, finished: llvmpipe turns a shader into machine code only when a draw first needs it.
bool draw(GLuint program, std::string& error) {
  glUseProgram(program);
  const float size = kTargetSize;
  glUniform2f(glGetUniformLocation(program, "tsyk_compSize"), size, size);
  for (const char* name : {"tsyk_downsamplingRate", "tsyk_outputPixelSize", "tsyk_texturePixelSize"})
    glUniform2f(glGetUniformLocation(program, name), 1, 1);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(0, size);
  glVertex2f(size, size);
  glVertex2f(size, 0);
  glEnd();
  glFinish();
  const GLenum e = glGetError();
  if (e == GL_NO_ERROR) return true;
  char text[32];
  std::snprintf(text, sizeof text, "draw: GL error 0x%04x", e);
  error = text;
  return false;
}

// Runs on the thread of the requested stack: everything the driver does with the kernel happens here. A graph's
// nodes are compiled, linked and drawn one after another, as the plug-in builds them, and measured together.
void measure(const std::vector<Shaders>& kernels) {
  report("phase context");
  // The plug-in's own kind of context, made current here for good: the child ends without tearing it down.
  _CGLContextObject* context = nullptr;
  CreateCGL(&context);
  if (!context || CGLSetCurrentContext(context) != kCGLNoError) {
    report("error no OpenGL context");
    _exit(2);
  }
  makeTarget();

  // A trivial pair through the same steps first, so that the driver's one-time set-up (its compiler, LLVM, the
  // draw path) is not charged to the kernel.
  report("phase warm-up");
  const Shaders trivial{"void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n",
                        "void main() { gl_FragColor = vec4(1.0); }\n"};
  GLuint vertex = 0, fragment = 0;
  std::string error;
  GLuint program = glCreateProgram();
  if (!compileStages(trivial, vertex, fragment, error) || !linkStages(program, vertex, fragment, error) ||
      !draw(program, error)) {
    report("error warm-up: " + error);
    _exit(2);
  }

  // Writing 5 to clear_refs sets the peak resident size back to the current one.
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const long before = statusKiB("VmRSS");
  report("start " + std::to_string(before));
  double compileSeconds = 0, linkSeconds = 0, drawSeconds = 0;
  std::string outcome = "ok";
  // One step, timed, while every step before it worked; `failure` is the outcome when it does not.
  auto step = [&](const char* phase, double& seconds, const char* failure, auto work) {
    if (outcome != "ok") return;
    report(std::string("phase ") + phase);
    const double start = processorSeconds();
    const bool worked = work();
    seconds += since(start);
    if (!worked) outcome = failure;
  };
  for (const Shaders& kernel : kernels) {
    program = glCreateProgram();
    step("compile", compileSeconds, "compile-error", [&] { return compileStages(kernel, vertex, fragment, error); });
    step("link", linkSeconds, "link-error", [&] { return linkStages(program, vertex, fragment, error); });
    step("draw", drawSeconds, "draw-error", [&] { return draw(program, error); });
  }
  const double megabytes = (statusKiB("VmHWM") - before) / 1024.0;
  if (!error.empty()) report("error " + error);
  char line[160];
  std::snprintf(line, sizeof line, "done %s %.6f %.6f %.6f %.3f", outcome.c_str(), compileSeconds, linkSeconds,
                drawSeconds, megabytes);
  report(line);
}

}  // namespace

bool isGraphFile(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".pbg") == 0; }

std::string stackName(size_t bytes) {
  return bytes >= (1 << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

namespace {

// Measures the shaders translated from a file's text on a thread of that stack.
int measureText(const std::string& text, bool graph, size_t stackBytes) {
  report("phase translate");
  const std::vector<Shaders> shaders = translateAlone(text, graph);
  if (shaders.empty()) {
    report("error the engine translated nothing");
    return 2;
  }
  if (!runOnStack(stackBytes, [&] { measure(shaders); })) {
    report("error no thread of that stack size");
    return 2;
  }
  // Tearing the driver down measures nothing and could fail in ways of its own.
  _exit(0);
}

void prepareChild() {
  // Before the driver is loaded: a shader compiled once would otherwise come from the cache and hide the cost.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  // A child that dies of what it measures should not leave a core behind each time.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
}

}  // namespace

int compileChildMain(const std::string& dimension, long n, size_t stackBytes) {
  prepareChild();
  const testkit::SweepDimension* d = testkit::findDimension(dimension);
  if (!d) {
    report("error no dimension " + dimension);
    return 2;
  }
  return measureText(d->text(n), d->graph, stackBytes);
}

int compileFileChildMain(const std::string& path, size_t stackBytes) {
  prepareChild();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    report("error cannot read " + path);
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return measureText(text, isGraphFile(path), stackBytes);
}

}  // namespace bench
