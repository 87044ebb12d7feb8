/*
 * Renders a chain of kernels with plain OpenGL calls on a context of its own. The constructor
 * creates the context, one input texture and two target textures each bound to a frame buffer, and
 * then links every stage's program and sets its uniforms once. render uploads the layer to the
 * input texture and draws one quad per program, passing the frame between the two targets. It then
 * reads the last target back into the output buffer. The destructor deletes everything inside the
 * same context before the context itself.
 */
#include "GLBaseline.h"

#include "AEGL_CGL.h"
#include "GLHeaders.h"
#include "GLPixelFormat.h"
#include "GLRenderTarget.h"
#include "GLShaderStage.h"

namespace bench {

namespace {

// With the graph's sampling state, so that both read the same texels; storage made once, at the frame's size.
GLuint texture(GLenum internal, int width, int height, GLenum type) {
  // The storage is allocated with no data, so its texels are undefined until render uploads the
  // layer or a pass draws into it.
  GLuint t = createSampledTexture();
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GL_RGBA, type, nullptr);
  return t;
}

void setUniform(GLuint program, const std::string& name, const std::vector<float>& v) {
  const GLint at = glGetUniformLocation(program, name.c_str());
  // A uniform with no values or more than four values is left unset.
  switch (v.size()) {
    case 1: return glUniform1f(at, v[0]);
    case 2: return glUniform2f(at, v[0], v[1]);
    case 3: return glUniform3f(at, v[0], v[1], v[2]);
    case 4: return glUniform4f(at, v[0], v[1], v[2], v[3]);
    default: return;
  }
}

GLint rowLength(const PF_EffectWorld& w, uint32_t channelSize) {
  // Converts the host's row stride from bytes to pixels, padding included: a row of 7680 bytes at
  // 1 byte per channel gives 7680 / 4 = 1920 pixels.
  return static_cast<GLint>(w.rowbytes / static_cast<A_long>(4 * channelSize));
}

}  // namespace

bool linkProgram(const std::string& vertex, const std::string& fragment, unsigned& program) {
  program = glCreateProgram();
  // The && skips the fragment stage when the vertex stage fails, and the program is linked only
  // when both stages compiled.
  const bool compiled = compileStage(program, GL_VERTEX_SHADER, vertex.c_str(), nullptr, 0) &&
                        compileStage(program, GL_FRAGMENT_SHADER, fragment.c_str(), nullptr, 0);
  GLint ok = GL_FALSE;
  if (compiled) {
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
  }
  if (ok == GL_TRUE) return true;
  glDeleteProgram(program);
  program = 0;
  return false;
}

GLBaseline::GLBaseline(const std::vector<Stage>& stages, int width, int height, uint32_t channelSize)
    : width_(width), height_(height), channelSize_(channelSize) {
  CreateCGL(&context_);
  if (!context_) {
    error_ = "no OpenGL context for the baseline";
    return;
  }
  SetCGLContext use(context_);
  const GLTextureStorage storage = textureStorageFor(channelSize);
  input_ = texture(storage.internalFormat, width, height, storage.type);
  // There are two targets so that each pass reads the target the previous pass wrote while it
  // writes the other one.
  for (int i = 0; i < 2; ++i) {
    targets_[i] = texture(storage.internalFormat, width, height, storage.type);
    glGenFramebuffersEXT(1, &frameBuffers_[i]);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffers_[i]);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, targets_[i], 0);
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  for (const Stage& stage : stages) {
    GLuint program = 0;
    // A failed stage still pushes its program (0), which keeps programs_ aligned with the stages;
    // error_ records the failure and construction goes on.
    if (!linkProgram(stage.vertex, stage.fragment, program)) error_ = "a baseline program did not compile or link";
    programs_.push_back(program);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "tsyk_compSize"), static_cast<float>(width), static_cast<float>(height));
    glUniform2f(glGetUniformLocation(program, "tsyk_downsamplingRate"), 1, 1);
    glUniform2f(glGetUniformLocation(program, "tsyk_outputPixelSize"), 1, 1);
    glUniform2f(glGetUniformLocation(program, "tsyk_texturePixelSize"), 1, 1);
    // The stage's input sampler reads texture unit 1, which is the unit render binds before it
    // draws.
    glUniform1i(glGetUniformLocation(program, stage.input.c_str()), 1);
    for (const auto& u : stage.uniforms) setUniform(program, u.first, u.second);
  }
  glUseProgram(0);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // This projection maps pixel coordinates straight to the viewport, so render's quad from (0,0)
  // to (width,height) covers every pixel.
  gluOrtho2D(0, width, 0, height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

GLBaseline::~GLBaseline() {
  // Without a context the constructor returned before creating anything, so there is nothing to
  // delete.
  if (!context_) return;
  {
    SetCGLContext use(context_);
    for (GLuint p : programs_) glDeleteProgram(p);
    glDeleteFramebuffersEXT(2, frameBuffers_);
    glDeleteTextures(2, targets_);
    glDeleteTextures(1, &input_);
  }
  DeleteCGL(context_);
}

void GLBaseline::render(const PF_EffectWorld& in, PF_EffectWorld& out) {
  SetCGLContext use(context_);
  const GLTextureStorage storage = textureStorageFor(channelSize_);
  const bool scale16 = channelSize_ == 2;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, input_);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength(in, channelSize_));
  // At 2 bytes per channel the upload is scaled by 2 and the read-back by 0.5, so the two scalings
  // cancel. Each is reset to 1 afterwards.
  if (scale16) setPixelTransferScale(2.0f);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, storage.type, in.data);
  if (scale16) setPixelTransferScale(1.0f);
  for (size_t i = 0; i < programs_.size(); ++i) {
    // With three programs, pass 0 draws input into target 0, pass 1 draws target 0 into target 1,
    // and pass 2 draws target 1 into target 0. The read-back then takes the frame buffer bound
    // last.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffers_[i % 2]);
    glBindTexture(GL_TEXTURE_2D, i == 0 ? input_ : targets_[(i - 1) % 2]);
    glUseProgram(programs_[i]);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(0, height_);
    glVertex2d(width_, height_);
    glVertex2d(width_, 0);
    glEnd();
  }
  glPixelStorei(GL_PACK_ROW_LENGTH, rowLength(out, channelSize_));
  if (scale16) setPixelTransferScale(0.5f);
  glReadPixels(0, 0, width_, height_, GL_RGBA, storage.type, out.data);
  if (scale16) setPixelTransferScale(1.0f);
  // Restores the default program, frame buffer and texture unit for whatever uses the context
  // next.
  glUseProgram(0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace bench
