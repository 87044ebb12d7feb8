#include "ProbeWork.h"

#include <vector>

#include "GLPixelFormat.h"
#include "GLShaderStage.h"
#include "RenderInfo.h"
#if defined(_WIN32)
#include "WindowDevice.h"
#else
#include "AEGL_CGL.h"
#endif

namespace probe {

namespace {

// The pass is drawn at this size: large enough to cover several of the rasterizer's tiles' corners, small enough to
// cost nothing. Its pixels are never read.
constexpr int32_t kPassSize = 16;

// Room for a log as long as the protocol carries, on the heap: the probe's stack is small.
std::vector<char> logBuffer() { return std::vector<char>(kMaxLog + 1, '\0'); }

// Compiles one stage and attaches it to the program when it compiled, as the plug-in does.
StageVerdict judgeStage(GLuint program, GLenum kind, const std::string& text) {
  std::vector<char> log = logBuffer();
  StageVerdict v;
  v.ok = compileStage(program, kind, text.c_str(), log.data(), static_cast<GLsizei>(log.size()));
  v.log = log.data();
  return v;
}

bool makeCurrentContext(std::string& why) {
#if defined(_WIN32)
  // The device lives as long as the probe: it ends with the process.
  static WindowDevice device;
  device.create();
  if (!device.context) {
    why = "no OpenGL context could be made";
    return false;
  }
  if (!device.initGLEW()) {
    why = "the OpenGL context lacks OpenGL 2.0 with frame buffer objects";
    return false;
  }
  if (!wglMakeCurrent(device.device, device.context)) {
    why = "the OpenGL context could not be made current";
    return false;
  }
#else
  _CGLContextObject* context = nullptr;
  CreateCGL(&context);
  if (!context) {
    why = "no OpenGL context could be made";
    return false;
  }
  if (CGLSetCurrentContext(context) != kCGLNoError) {
    why = "the OpenGL context could not be made current";
    return false;
  }
#endif
  return true;
}

}  // namespace

bool ProbeWork::start(std::string& why) {
  if (!makeCurrentContext(why)) return false;
  target_.create();
  const GLTextureStorage storage = textureStorageFor(1);
  target_.resize(storage.internalFormat, kPassSize, kPassSize, GL_BGRA, storage.type);
  input_ = createSampledTexture();
  glTexImage2D(GL_TEXTURE_2D, 0, storage.internalFormat, kPassSize, kPassSize, 0, GL_BGRA, storage.type, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);

  const DriverVerdict trivial =
      judge("void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n",
            "uniform sampler2D src;\nvoid main() { gl_FragColor = texture2D(src, vec2(0.5)); }\n", [](Phase) {});
  if (!trivial.passed()) {
    why = "the driver refused a trivial shader: " + trivial.vertex.log + trivial.fragment.log + trivial.link.log;
    return false;
  }
  return true;
}

DriverVerdict ProbeWork::judge(const std::string& vertex, const std::string& fragment,
                               const std::function<void(Phase)>& begin) {
  DriverVerdict v;
  const GLuint program = glCreateProgram();
  begin(kPhaseVertex);
  v.vertex = judgeStage(program, GL_VERTEX_SHADER, vertex);
  begin(kPhaseFragment);
  v.fragment = judgeStage(program, GL_FRAGMENT_SHADER, fragment);
  begin(kPhaseLink);
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  v.link.ok = linked == GL_TRUE;
  std::vector<char> log = logBuffer();
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  v.link.log = log.data();
  if (v.passed()) {
    begin(kPhaseDraw);
    draw(program);
  }
  glDeleteProgram(program);
  return v;
}

// A kernel node's pass: its frame buffer and program, the frame's uniforms, every sampler on a texture unit from 1
// on with the node's sampling state, and its polygon; finished, so that the driver has done all it will do.
void ProbeWork::draw(GLuint program) {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target_.frameBuffer);
  glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glUseProgram(program);
  RenderInfo info;
  info.output.channelSize = 1;
  info.output.channelCount = 4;
  info.output.width = info.output.height = kPassSize;
  info.upload(program);

  GLint uniforms = 0, units = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  int unit = 1;
  for (GLint i = 0; i < uniforms && unit < units; ++i) {
    char name[256] = "";
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    if (type == GL_SAMPLER_2D) bindTextureToUnit(program, name, unit++, input_);
  }
  const GLfloat square[2] = {1, 1};
  glUniform2fv(glGetUniformLocation(program, "tsyk_texturePixelSize"), 1, square);

  drawPass(kPassSize, kPassSize);
  glFinish();
  glUseProgram(0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

}  // namespace probe
