#include "NodeImpl.h"

#include <algorithm>
#include <cstdio>

#include "GLPixelFormat.h"
#include "GLShaderStage.h"
#include "pb2glsl.h"
#include "pbGraphInfo.h"
#include "pbKernelInfo.h"
#include "pbPrint.h"

namespace {

constexpr GLsizei LogSize = 1023;

void printHeadline(const aeString& text) {
  pbPrint(text.c_str(), PrintDebug);
  pbPrint(text.c_str(), PrintNotice);
}

void printLog(char const* name, char const* tag, char const* log) {
  aeString text = name;
  text += tag;
  text += log;
  text += "\n\n";
  pbPrint(text.c_str(), PrintErrorLog);
}

void printSource(bool vertex, char const* source, char const* log) {
  std::printf("%s\n%s\n%s\n%s", vertex ? "*********** vglsl **********" : "*********** fglsl **********", source,
              "****************************", log);
  std::fflush(stdout);
}

void reportStageFailure(bool vertex, char const* name, char const* source, char const* log) {
  aeString headline = "!!!";
  headline += name;
  headline += vertex ? " vertex shader failed to compile\n" : " fragment shader failed to compile\n";
  printHeadline(headline);
  printSource(vertex, source, log);
  printLog(name, vertex ? "(v)\n" : "(f)\n", log);
}

void reportLinkFailure(char const* name, char const* log) {
  aeString headline = "!!!";
  headline += name;
  headline += " program failed to link\n";
  printHeadline(headline);
  printLog(name, "(l)\n", log);
}

// Compiles one stage and attaches it; on failure reports it with its source. True when the stage compiled.
bool compileOrReport(GLuint program, GLenum stage, char const* name, char const* source) {
  char log[LogSize + 1] = {};
  if (compileStage(program, stage, source, log, LogSize)) return true;
  reportStageFailure(stage == GL_VERTEX_SHADER, name, source, log);
  return false;
}

// A log of the probe's driver as this process reads its own: through a buffer of LogSize.
aeString asReadHere(const std::string& log) { return aeString(log.c_str(), std::min<size_t>(log.size(), LogSize - 1)); }

// Where a limit was passed, for the user: the line of the kernel or of evaluateParameters it is on, the function,
// what was found and the limit ("line 42, in evaluatePixel: an expression more than 256 levels deep"). Found in
// the translator's own text (main, say), it is told where in the kernel the value that made it was made, or, where
// no value made it (the tokens of the whole shader), only what was found: the translator's functions are none of
// the user's.
aeString whereAndWhat(const ShaderLimitFinding& finding, const pbShaderLines& lines, char const* graphKernel) {
  auto originOf = [&](uint32_t line) { return line >= 1 && line <= lines.size() ? lines[line - 1] : 0; };
  int32_t origin = originOf(finding.line);
  const std::string* function = &finding.function;
  if (!origin && originOf(finding.valueLine)) {
    origin = originOf(finding.valueLine);
    function = &finding.valueFunction;
  }
  char line[96] = "";
  if (origin > 0 && graphKernel)
    std::snprintf(line, sizeof line, "line %d of kernel %s", static_cast<int>(origin), graphKernel);
  else if (origin > 0)
    std::snprintf(line, sizeof line, "line %d", static_cast<int>(origin));
  else if (origin < 0)
    std::snprintf(line, sizeof line, "line %d of evaluateParameters", static_cast<int>(-origin));
  aeString text = line;
  if (origin && !function->empty() && !(origin < 0 && *function == "evaluateParameters")) {
    if (!text.empty()) text += ", ";
    text += "in ";
    text += function->c_str();
  }
  if (!text.empty()) text += ": ";
  text += describeShaderLimit(finding).c_str();
  return text;
}

}  // namespace

ShaderLimitValues shaderLimitsOfContext() {
  ShaderLimitValues limits = kShaderLimits;
  GLint components = 0;
  glGetIntegerv(GL_MAX_VARYING_FLOATS, &components);
  if (components > 0) limits.set(ShaderLimit::Varyings, components);
  return limits;
}

NodeImpl::NodeImpl(const pbKernelInfo& kernel, pbGraph::eSwizzle order, ShaderBudget& budget,
                   ProbeGate* gate) {
  aeString vertex, fragment;
  pbShaderLines vertexLines, fragmentLines;
  pbk2glsl(kernel, vertex, fragment, order, &vertexLines, &fragmentLines);
  aeString headline = "Kernel ";
  headline += kernel.name;
  if (withinLimits(kernel.name, headline, nullptr, vertex, vertexLines, fragment, fragmentLines, budget) &&
      allowedByGate(gate, kernel.name, headline, vertex, fragment))
    _init(kernel.name, vertex.c_str(), fragment.c_str());
}

NodeImpl::NodeImpl(const pbGraphInfo& info, unsigned j, pbGraph::eSwizzle order, ShaderBudget& budget,
                   ProbeGate* gate) {
  aeString vertex, fragment;
  pbShaderLines vertexLines, fragmentLines;
  pbgNode2glsl(info, static_cast<int>(j), vertex, fragment, order, &vertexLines, &fragmentLines);
  const pbGraphInfo::pbgNodeInfo& node = info.nodes[j];
  aeString headline = "Node ";
  headline += node.nodeID;
  headline += " (kernel ";
  headline += node.kernelName;
  headline += ")";
  if (withinLimits(node.nodeID, headline, node.kernelName, vertex, vertexLines, fragment, fragmentLines, budget) &&
      allowedByGate(gate, node.nodeID, headline, vertex, fragment))
    _init(node.nodeID, vertex.c_str(), fragment.c_str());
}

bool NodeImpl::withinLimits(char const* name, const aeString& who, char const* graphKernel, const aeString& vertex,
                            const pbShaderLines& vertexLines, const aeString& fragment,
                            const pbShaderLines& fragmentLines, ShaderBudget& budget) {
  if (!shaderModelOn()) return true;
  const ShaderLimitValues limits = shaderLimitsOfContext();
  ShaderLimitFinding finding;
  ShaderCounts vertexCounts, fragmentCounts;
  const bool vertexKept = checkShaderLimits(vertex.c_str(), finding, limits, &vertexCounts);
  if (vertexKept && checkShaderLimits(fragment.c_str(), finding, limits, &fragmentCounts) &&
      budget.spend(kernelCost(shaderCost(vertexCounts), shaderCost(fragmentCounts)), finding, limits))
    return true;
  // Reported as a stage that does not compile; the node draws nothing, as then. The texture comes last, as
  // nothing that can run out of host memory may follow it.
  const aeString what = whereAndWhat(finding, vertexKept ? fragmentLines : vertexLines, graphKernel);
  aeString headline = "!!!";
  headline += who;
  headline += " not compiled: past a limit of the shader compiler\n";
  headline += what;
  headline += "\n";
  printHeadline(headline);
  printSource(!vertexKept, (vertexKept ? fragment : vertex).c_str(), what.c_str());
  printLog(name, vertexKept ? "(f)\n" : "(v)\n", what.c_str());
  target.create();
  return false;
}

bool NodeImpl::allowedByGate(ProbeGate* gate, char const* name, const aeString& who, const aeString& vertex,
                             const aeString& fragment) {
  if (!gate) return true;
  const ProbeVerdict v = gate->judge(who.c_str(), vertex.c_str(), fragment.c_str());
  if (v.kind == ProbeVerdict::Compile) return true;
  if (v.kind == ProbeVerdict::Refused) {
    if (!v.vertexOk) reportStageFailure(true, name, vertex.c_str(), asReadHere(v.vertexLog).c_str());
    if (!v.fragmentOk) reportStageFailure(false, name, fragment.c_str(), asReadHere(v.fragmentLog).c_str());
    if (!v.linkOk) reportLinkFailure(name, asReadHere(v.linkLog).c_str());
  } else {
    aeString headline = "!!!";
    headline += who;
    headline += " not compiled: ";
    headline += v.cause.c_str();
    headline += "\n";
    printHeadline(headline);
    printSource(v.stage == 'v', (v.stage == 'v' ? vertex : fragment).c_str(), v.cause.c_str());
    printLog(name, v.stage == 'v' ? "(v)\n" : v.stage == 'f' ? "(f)\n" : "(l)\n", v.cause.c_str());
  }
  // As for a pair past a limit: the texture comes last.
  target.create();
  return false;
}

NodeImpl::~NodeImpl() {
  if (program) glDeleteProgram(program);
  target.destroy();
}

void NodeImpl::_init(char const* name, char const* vertex, char const* fragment) {
  target.create();
  program = glCreateProgram();
  const bool vertexOk = compileOrReport(program, GL_VERTEX_SHADER, name, vertex);
  const bool fragmentOk = compileOrReport(program, GL_FRAGMENT_SHADER, name, fragment);
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  // A program missing a stage links into fixed-function drawing (a white polygon); only the whole pair may draw.
  linked = ok == GL_TRUE && vertexOk && fragmentOk;
  if (ok != GL_TRUE) {
    char log[LogSize + 1] = {};
    glGetProgramInfoLog(program, LogSize, nullptr, log);
    reportLinkFailure(name, log);
  }
}

void NodeImpl::beginRender() const {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.frameBuffer);
  glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glUseProgram(linked ? program : 0);
}

void NodeImpl::render(const RenderInfo& info) {
  const GLTextureStorage storage = textureStorageFor(info.output.channelSize);
  const GLenum format = info.output.channelCount == 1 ? GL_RED : GL_BGRA;
  const int32_t w = static_cast<int32_t>(info.output.width);
  const int32_t h = static_cast<int32_t>(info.output.height);
  target.resize(storage.internalFormat, w, h, format, storage.type);
  // The polygon covers every pixel without blending, so only a node that cannot draw needs the clear.
  if (!linked) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    drawPass(w, h);
  }
  glFlush();
}

void NodeImpl::ReadPixels(int x, int y, int width, int height, int rowLength, unsigned format, unsigned type,
                          void* data, bool scale16) const {
  beginRender();
  target.readPixels(x, y, width, height, rowLength, format, type, data, scale16);
}
