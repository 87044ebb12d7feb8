/*
 * Wraps OpenGL textures, render buffers, frame buffers, data buffers and shader programs in
 * classes, and prints errors and version strings through _printf. The buffer classes generate a
 * name when built and delete it when destroyed; programBufferClass makes its objects in
 * Initialize. Two families share the file-local helpers: the xgl classes, where xglRenderTarget
 * makes one colour and one depth attachment of a chosen kind and resizes them together, and the
 * *Class classes with frameBufferMaster, which keeps its textures and render-buffer names in
 * AEMalloc arrays. Every attach and detach helper binds the frame buffer, works and binds 0, so an
 * earlier frame-buffer binding is lost.
 */
#include "AEGL_Utils.h"

#include <cstdarg>
#include <new>
#include <vector>

namespace {

void bindFrameBuffer(GLuint frameBuffer) { glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer); }

void attachTextureTo(GLuint frameBuffer, GLenum textureTarget, GLuint texture, GLenum attachment, GLint level,
                     GLint zOffset) {
  bindFrameBuffer(frameBuffer);
  // Any other target attaches nothing, but the binding still ends at 0.
  switch (textureTarget) {
    case GL_TEXTURE_3D:
      glFramebufferTexture3DEXT(GL_FRAMEBUFFER_EXT, attachment, textureTarget, texture, level, zOffset);
      break;
    case GL_TEXTURE_2D:
      glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, textureTarget, texture, level);
      break;
    case GL_TEXTURE_1D:
      glFramebufferTexture1DEXT(GL_FRAMEBUFFER_EXT, attachment, textureTarget, texture, level);
      break;
    default:
      break;
  }
  bindFrameBuffer(0);
}

void attachRenderBufferTo(GLuint frameBuffer, GLuint renderBuffer, GLenum attachment) {
  bindFrameBuffer(frameBuffer);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, renderBuffer);
  bindFrameBuffer(0);
}

void unattachFrom(GLuint frameBuffer, GLenum attachment) {
  bindFrameBuffer(frameBuffer);
  GLint type = 0;
  // The attachment's object type picks how to detach it, by attaching name 0 of the same kind; an
  // empty attachment is left alone.
  glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT,
                                           &type);
  if (type == GL_TEXTURE)
    attachTextureTo(frameBuffer, GL_TEXTURE_2D, 0, attachment, 0, 0);
  else if (type == GL_RENDERBUFFER_EXT)
    attachRenderBufferTo(frameBuffer, 0, attachment);
  // Binds 0 again because the empty case never reaches a helper that does.
  bindFrameBuffer(0);
}

void renderBufferStorage(GLuint renderBuffer, GLenum internalFormat, GLsizei width, GLsizei height) {
  // The render buffer stays bound afterwards.
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderBuffer);
  glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internalFormat, width, height);
}

bool isDepthFormat(GLenum internalFormat) {
  switch (internalFormat) {
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH_COMPONENT32:
      return true;
    default:
      return false;
  }
}

// Bytes of one A, B, G, R pixel of the channel type, or 0 for a type this code does not size.
int abgrPixelBytes(GLenum type) {
  // Four channels of 1, 2 or 4 bytes each; half floats are 2 bytes, so 8.
  switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
      return 4;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_HALF_FLOAT_ARB:
      return 8;
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
      return 16;
    default:
      return 0;
  }
}

// The unpack row length, in pixels, for uploading the world, or 0 when nothing may be uploaded: no pixels, no
// pixel size, or rows that OpenGL would read past (fewer pixels to a row than the width, or pixels smaller than
// those of the channel type).
GLint uploadRowLength(PF_LayerDef const* world, GLenum type, int bytesPerPixel) {
  // E.g. width 100 with 4-byte pixels: rowbytes 416 give a row length of 104; rowbytes 396 give
  // 99, under the width, so 0; 4-byte pixels with GL_FLOAT, which needs 16, give 0. Negative
  // rowbytes also end at 0.
  if (!world || !world->data || bytesPerPixel < 1) return 0;
  if (bytesPerPixel < abgrPixelBytes(type)) return 0;
  const GLint rowLength = world->rowbytes / bytesPerPixel;
  return rowLength >= world->width && rowLength > 0 ? rowLength : 0;
}

void setChannelScales(GLfloat scale) {
  glPixelTransferf(GL_RED_SCALE, scale);
  glPixelTransferf(GL_GREEN_SCALE, scale);
  glPixelTransferf(GL_BLUE_SCALE, scale);
  glPixelTransferf(GL_ALPHA_SCALE, scale);
}

// Uploads the world through `upload` (internal format, then the world), scaling the host's 0..32768 16-bit
// channels to OpenGL's full range around it.
template <class Upload>
void uploadWorld(PF_LayerDef const* world, GLenum type, GLint rowLength, Upload upload) {
  // GL_UNPACK_ROW_LENGTH is not set back afterwards, so it stays in force for later uploads in
  // this context.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  const bool scale16 = type == GL_UNSIGNED_SHORT;
  // Scale 2 turns host 16384 into 32768 of 65535, about 0.5, and 32768 into just over 1, clamped
  // to 1; the scales go back to 1 after the upload.
  if (scale16) setChannelScales(2.0f);
  upload(world);
  if (scale16) setChannelScales(1.0f);
}

// Clamped edges and linear filters, in the order they are set.
const struct {
  GLenum name;
  GLint value;
} kDefaultTextureParameters[] = {{GL_TEXTURE_WRAP_S, GL_CLAMP},
                                 {GL_TEXTURE_WRAP_T, GL_CLAMP},
                                 {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                 {GL_TEXTURE_MIN_FILTER, GL_LINEAR}};

// Compiles one shader; on failure writes the headline and the shader's log to the debug output.
bool compileShader(GLuint shader, char const* headline) {
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  // The log is cut to 1023 characters plus the terminator.
  char log[1024] = {0};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  _printf("%s", headline);
  _printf("%s", log);
  return false;
}

}  // namespace

// xglTextureBuffer

xglTextureBuffer::xglTextureBuffer(unsigned t) : target(t) { glGenTextures(1, &id); }

xglTextureBuffer::~xglTextureBuffer() { glDeleteTextures(1, &id); }

void xglTextureBuffer::setImage(int lvl, int internal, int w, int h, int b, unsigned fmt, unsigned type,
                                const void* pixels) {
  // Every argument is stored so setSize can repeat the upload with only a new size.
  level = lvl;
  internalFormat = internal;
  width = w;
  height = h;
  border = b;
  format = fmt;
  pixelType = type;
  glBindTexture(target, id);
  // Only a 2-D target is uploaded; others are bound with their arguments recorded.
  if (target != GL_TEXTURE_2D) return;
  // Prints any pending error first, so the check after the upload reports the upload alone; each
  // check also prints a line when there is no error.
  CheckGLErr();
  glTexImage2D(target, level, internalFormat, width, height, border, format, pixelType, pixels);
  CheckGLErr();
}

void xglTextureBuffer::setSize(unsigned w, unsigned h) {
  // A depth internal format must be uploaded with GL_DEPTH_COMPONENT as its pixel format; any
  // other keeps the stored one.
  setImage(level, internalFormat, w, h, border, isDepthFormat(internalFormat) ? GL_DEPTH_COMPONENT : format, pixelType,
           nullptr);
}

void xglTextureBuffer::attachTo(xglRenderTarget* renderTarget, unsigned attachment) {
  // Attaches at the level stored by the last setImage.
  attachTextureTo(renderTarget->getID(), target, id, attachment, level, zOffset);
}

void xglTextureBuffer::setParameter(unsigned name, int value) {
  glBindTexture(target, id);
  glTexParameteri(target, name, value);
}

void xglTextureBuffer::setDefaultParameters() {
  for (const auto& p : kDefaultTextureParameters) setParameter(p.name, p.value);
}

void xglTextureBuffer::unpackWorld(PF_LayerDef const* world, unsigned type, int bytesPerPixel) {
  const GLint rowLength = uploadRowLength(world, type, bytesPerPixel);
  if (!rowLength) return;
  glBindTexture(target, id);
  // Always internal format GL_RGBA, unlike textureBufferClass::unpackWorld, which picks a wider
  // format for float and 16-bit worlds.
  uploadWorld(world, type, rowLength,
              [&](PF_LayerDef const* w) { setImage(0, GL_RGBA, w->width, w->height, 0, GL_ABGR_EXT, type, w->data); });
}

// xglRenderBuffer

xglRenderBuffer::xglRenderBuffer() { glGenRenderbuffersEXT(1, &id); }

xglRenderBuffer::~xglRenderBuffer() { glDeleteRenderbuffersEXT(1, &id); }

// Only the stored internal format and the size matter; the pixel type is not used.
void xglRenderBuffer::setSize(unsigned w, unsigned h) { renderBufferStorage(id, internalFormat, w, h); }

void xglRenderBuffer::attachTo(xglRenderTarget* renderTarget, unsigned attachment) {
  attachRenderBufferTo(renderTarget->getID(), id, attachment);
}

// xglFrameBuffer

xglFrameBuffer::xglFrameBuffer() { glGenFramebuffersEXT(1, &id); }

xglFrameBuffer::~xglFrameBuffer() { glDeleteFramebuffersEXT(1, &id); }

void xglFrameBuffer::attachTexture(unsigned textureTarget, unsigned texture, unsigned attachment, int lvl, int z) {
  attachTextureTo(id, textureTarget, texture, attachment, lvl, z);
}

void xglFrameBuffer::attachRenderBuffer(unsigned renderBuffer, unsigned attachment) {
  attachRenderBufferTo(id, renderBuffer, attachment);
}

void xglFrameBuffer::unattach(unsigned attachment) { unattachFrom(id, attachment); }

// xglRenderTarget

xglRenderTarget::xglRenderTarget(attachmentBufferType color, attachmentBufferType depth) : bufferTypes{color, depth} {
  // aeBase's allocation yields null instead of throwing, so no buffer object can fail half made.
  for (int i = 0; i < 2; ++i) {
    if (bufferTypes[i] == RenderBuffer) {
      buffers[i] = new xglRenderBuffer;
    } else if (bufferTypes[i] == TextureBuffer) {
      // Texture attachments get clamped edges and linear filters before any storage.
      auto* texture = new xglTextureBuffer(GL_TEXTURE_2D);
      if (texture) texture->setDefaultParameters();
      buffers[i] = texture;
    }
  }
  // Colour gets a 32-bit float format, depth GL_DEPTH_COMPONENT with float texels; format and type
  // are set before setSize because setSize reads them.
  const struct {
    GLenum internalFormat, pixelType, attachment;
  } setup[2] = {{GL_RGBA32F_ARB, GL_UNSIGNED_BYTE, GL_COLOR_ATTACHMENT0_EXT},
                {GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_ATTACHMENT_EXT}};
  for (int i = 0; i < 2; ++i) {
    if (!buffers[i]) continue;
    buffers[i]->setInternalFormat(setup[i].internalFormat);
    buffers[i]->setPixelType(setup[i].pixelType);
    // A 1×1 image gives each buffer storage to attach; the real size comes with setSize.
    buffers[i]->setSize(1, 1);
    buffers[i]->attachTo(this, setup[i].attachment);
  }
}

xglRenderTarget::~xglRenderTarget() {
  delete buffers[Color];
  delete buffers[Depth];
}

void xglRenderTarget::setSize(unsigned w, unsigned h, unsigned pixelType) {
  // Every buffer gets the same pixel type, so a depth texture takes it too in place of the
  // GL_FLOAT set at construction; render buffers ignore it.
  for (xglBufferObject* buffer : buffers) {
    if (!buffer) continue;
    buffer->setPixelType(pixelType);
    buffer->setSize(w, h);
  }
}

void xglRenderTarget::bindTextureOf(attachmentType attachment) {
  // Only a texture attachment can be bound; a render buffer or an out-of-range index does nothing.
  if ((attachment != Color && attachment != Depth) || bufferTypes[attachment] != TextureBuffer) return;
  if (!buffers[attachment]) return;
  auto* texture = static_cast<xglTextureBuffer*>(buffers[attachment]);
  glBindTexture(texture->target, texture->id);
}

// textureBufferClass

textureBufferClass::textureBufferClass() { glGenTextures(1, &id); }

// Target 0 means none: Bind and SetImage then skip their calls.
textureBufferClass::textureBufferClass(unsigned t) : target(t) {
  glGenTextures(1, &id);
  if (target) glBindTexture(target, id);
}

textureBufferClass::~textureBufferClass() { glDeleteTextures(1, &id); }

void textureBufferClass::init() {
  // Replaces the name and clears the target, so Bind does nothing afterwards.
  glDeleteTextures(1, &id);
  glGenTextures(1, &id);
  target = 0;
}

void textureBufferClass::Bind() {
  if (target) glBindTexture(target, id);
}

void textureBufferClass::SetParameter(unsigned name, int value) {
  Bind();
  // Binds first so the parameter reaches this texture.
  glTexParameteri(target, name, value);
}

void textureBufferClass::SetImage(int level, int internalFormat, int width, int height, int border, unsigned format,
                                  unsigned type, const void* pixels) {
  Bind();
  // Only 2-D textures take an image; other targets are just bound.
  if (target == GL_TEXTURE_2D)
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, border, format, type, pixels);
}

void textureBufferClass::SetDefaultParameters() {
  for (const auto& p : kDefaultTextureParameters) SetParameter(p.name, p.value);
  // One check after all four parameters.
  CheckGLErr();
}

void textureBufferClass::unpackWorld(PF_LayerDef const* world, unsigned type, int bytesPerPixel) {
  const GLint rowLength = uploadRowLength(world, type, bytesPerPixel);
  if (!rowLength) return;
  Bind();
  // Float worlds go into a 32-bit float texture and 16-bit worlds into 16 bits a channel; anything
  // else, e.g. 8-bit, into GL_RGBA.
  const GLint internalFormat = type == GL_FLOAT ? GL_RGBA32F_ARB : type == GL_UNSIGNED_SHORT ? GL_RGBA16 : GL_RGBA;
  uploadWorld(world, type, rowLength, [&](PF_LayerDef const* w) {
    SetImage(0, internalFormat, w->width, w->height, 0, GL_ABGR_EXT, type, w->data);
  });
}

// renderBufferClass

renderBufferClass::renderBufferClass() { glGenRenderbuffersEXT(1, &id); }

renderBufferClass::~renderBufferClass() { glDeleteRenderbuffersEXT(1, &id); }

void renderBufferClass::init() {
  glDeleteRenderbuffersEXT(1, &id);
  glGenRenderbuffersEXT(1, &id);
}

void renderBufferClass::Storage(unsigned internalFormat, int width, int height) {
  renderBufferStorage(id, internalFormat, width, height);
}

// frameBufferClass

frameBufferClass::frameBufferClass() { glGenFramebuffersEXT(1, &id); }

frameBufferClass::~frameBufferClass() {
  // Binds 0 before deleting, whichever frame buffer was bound.
  Disable();
  glDeleteFramebuffersEXT(1, &id);
}

void frameBufferClass::Bind() { bindFrameBuffer(id); }

void frameBufferClass::Disable() { bindFrameBuffer(0); }

void frameBufferClass::AttachTexture(unsigned textureTarget, unsigned texture, unsigned attachment, int level,
                                     int zOffset) {
  attachTextureTo(id, textureTarget, texture, attachment, level, zOffset);
}

void frameBufferClass::AttachRenderBuffer(unsigned renderBuffer, unsigned attachment) {
  attachRenderBufferTo(id, renderBuffer, attachment);
}

void frameBufferClass::Unattach(unsigned attachment) { unattachFrom(id, attachment); }

// frameBufferMaster

frameBufferMaster::frameBufferMaster(bool colorAsRenderBuffer, bool depthAsRenderBuffer) {
  build(colorAsRenderBuffer, depthAsRenderBuffer, true);
}

frameBufferMaster::~frameBufferMaster() { release(); }

void frameBufferMaster::initialize(bool colorAsRenderBuffer, bool depthAsRenderBuffer) {
  // Frees the old attachments, unbinds and takes a fresh frame-buffer name, so nothing of the old
  // attachment set survives; this path does not check errors.
  release();
  Disable();
  glDeleteFramebuffersEXT(1, &id);
  glGenFramebuffersEXT(1, &id);
  build(colorAsRenderBuffer, depthAsRenderBuffer, false);
}

// The frame buffer's name exists; makes and attaches the attachments. A texture or render-buffer array that host
// memory refuses leaves those attachments out.
void frameBufferMaster::build(bool colorAsRenderBuffer, bool depthAsRenderBuffer, bool reportErrors) {
  // The two flags fix both array layouts until release, which recounts from them; e.g. a colour
  // texture and a depth render buffer give one of each.
  colorIsTexture = !colorAsRenderBuffer;
  depthIsTexture = !depthAsRenderBuffer;
  const int textureCount = int(colorIsTexture) + int(depthIsTexture);
  const int renderBufferCount = 2 - textureCount;
  if (renderBufferCount) {
    // AEMalloc returns raw memory: render-buffer names are generated into it, and textures are
    // built in place below and destroyed by hand in release.
    renderBuffers = static_cast<GLuint*>(AEMalloc(renderBufferCount * sizeof(GLuint)));
    if (renderBuffers) glGenRenderbuffersEXT(renderBufferCount, renderBuffers);
  }
  if (textureCount) {
    textures = static_cast<textureBufferClass*>(AEMalloc(textureCount * sizeof(textureBufferClass)));
    for (int i = 0; textures && i < textureCount; ++i) {
      new (&textures[i]) textureBufferClass(GL_TEXTURE_2D);
      textures[i].SetDefaultParameters();
    }
  }
  // Storage is made at 1×1 before attaching so every attachment has an image.
  SetSize(1, 1, GL_UNSIGNED_BYTE);
  // Checked only when building from the constructor with exactly one texture.
  if (reportErrors && textureCount == 1) CheckGLErr();
  if (textureBufferClass* t = colorTexture()) AttachTexture(GL_TEXTURE_2D, t->GetID(), GL_COLOR_ATTACHMENT0_EXT, 0, 0);
  if (textureBufferClass* t = depthTexture()) AttachTexture(GL_TEXTURE_2D, t->GetID(), GL_DEPTH_ATTACHMENT_EXT, 0, 0);
  if (GLuint rb = colorRenderBuffer()) AttachRenderBuffer(rb, GL_COLOR_ATTACHMENT0_EXT);
  if (GLuint rb = depthRenderBuffer()) AttachRenderBuffer(rb, GL_DEPTH_ATTACHMENT_EXT);
}

void frameBufferMaster::release() {
  if (textures) {
    const int textureCount = int(colorIsTexture) + int(depthIsTexture);
    // Objects built with placement new need explicit destructor calls before AEFree.
    for (int i = 0; i < textureCount; ++i) textures[i].~textureBufferClass();
    AEFree(textures);
    textures = nullptr;
  }
  if (renderBuffers) {
    // Same count as build's, so the flags must not change in between.
    glDeleteRenderbuffersEXT(2 - int(colorIsTexture) - int(depthIsTexture), renderBuffers);
    AEFree(renderBuffers);
    renderBuffers = nullptr;
  }
}

textureBufferClass* frameBufferMaster::colorTexture() const {
  // Colour, when a texture, is always first: both textures give colour 0 and depth 1, while only a
  // depth texture gives depth 0.
  return colorIsTexture && textures ? &textures[0] : nullptr;
}

textureBufferClass* frameBufferMaster::depthTexture() const {
  return depthIsTexture && textures ? &textures[colorIsTexture ? 1 : 0] : nullptr;
}

// Name 0 means no such render buffer; generated names are never 0.
GLuint frameBufferMaster::colorRenderBuffer() const { return !colorIsTexture && renderBuffers ? renderBuffers[0] : 0; }

GLuint frameBufferMaster::depthRenderBuffer() const {
  return !depthIsTexture && renderBuffers ? renderBuffers[colorIsTexture ? 0 : 1] : 0;
}

void frameBufferMaster::SetSize(int width, int height, unsigned type) {
  // Colour takes the caller's type; the depth texture is always float.
  if (textureBufferClass* t = colorTexture())
    t->SetImage(0, GL_RGBA, width, height, 0, GL_RGBA, type, nullptr);
  else if (GLuint rb = colorRenderBuffer())
    renderBufferStorage(rb, GL_RGBA, width, height);
  if (textureBufferClass* t = depthTexture())
    t->SetImage(0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  else if (GLuint rb = depthRenderBuffer())
    renderBufferStorage(rb, GL_DEPTH_COMPONENT, width, height);
}

void frameBufferMaster::BindColorTexture() {
  if (textureBufferClass* t = colorTexture()) t->Bind();
}

void frameBufferMaster::BindDepthTexture() {
  if (textureBufferClass* t = depthTexture()) t->Bind();
}

// dataBufferClass

dataBufferClass::dataBufferClass() { glGenBuffers(1, &id); }

dataBufferClass::dataBufferClass(unsigned t) : target(t) { glGenBuffers(1, &id); }

dataBufferClass::~dataBufferClass() { glDeleteBuffers(1, &id); }

void dataBufferClass::Bind() {
  // Without a target nothing is bound.
  if (target) glBindBuffer(target, id);
}

void dataBufferClass::Bind(unsigned t) {
  // The target is kept for later Bind and BufferData calls.
  target = t;
  Bind();
}

void dataBufferClass::BufferData(long size, const void* data, unsigned usage) {
  // Without a target nothing is uploaded; size is in bytes.
  if (!target) return;
  glBindBuffer(target, id);
  glBufferData(target, size, data, usage);
}

void dataBufferClass::BufferData(unsigned t, long size, const void* data, unsigned usage) {
  target = t;
  BufferData(size, data, usage);
}

// programBufferClass

void programBufferClass::Initialize() {
  // Any previous program and shaders go first, so one object holds one program.
  Clear();
  program = glCreateProgram();
  vertexShader = glCreateShader(GL_VERTEX_SHADER);
  fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
}

void programBufferClass::Clear() {
  // When no program exists the shader names are dropped without deletion.
  if (glIsProgram(program)) {
    glUseProgram(0);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    glDeleteProgram(program);
  }
  // Names freed here may be handed out again; keeping them would let a later Clear delete another owner's objects.
  program = vertexShader = fragmentShader = 0;
}

// An invalid program falls back to 0, the fixed-function pipeline.
void programBufferClass::Bind() { glUseProgram(IsValid() ? program : 0); }

void programBufferClass::Unbind() { glUseProgram(0); }

bool programBufferClass::IsValid() const { return glIsProgram(program) == GL_TRUE; }

// Uniform calls act on the program in use, so Bind comes first; an unknown name gives location −1,
// which OpenGL ignores.
void programBufferClass::uniform(char const* name, float x) { glUniform1f(glGetUniformLocation(program, name), x); }

void programBufferClass::uniform(char const* name, float x, float y) {
  glUniform2f(glGetUniformLocation(program, name), x, y);
}

void programBufferClass::uniform(char const* name, float x, float y, float z) {
  glUniform3f(glGetUniformLocation(program, name), x, y, z);
}

void programBufferClass::uniform(char const* name, float x, float y, float z, float w) {
  glUniform4f(glGetUniformLocation(program, name), x, y, z, w);
}

void programBufferClass::uniform(char const* name, int x) { glUniform1i(glGetUniformLocation(program, name), x); }

void programBufferClass::uniform(char const* name, int x, int y) {
  glUniform2i(glGetUniformLocation(program, name), x, y);
}

void programBufferClass::uniform(char const* name, int x, int y, int z) {
  glUniform3i(glGetUniformLocation(program, name), x, y, z);
}

void programBufferClass::uniform(char const* name, int x, int y, int z, int w) {
  glUniform4i(glGetUniformLocation(program, name), x, y, z, w);
}

void programBufferClass::uniformMatrix(char const* name, int size, int count, unsigned char transpose,
                                       float const* values) {
  // Sizes other than 2, 3 and 4 do nothing.
  switch (size) {
    case 2:
      glUniformMatrix2fv(glGetUniformLocation(program, name), count, transpose, values);
      break;
    case 3:
      glUniformMatrix3fv(glGetUniformLocation(program, name), count, transpose, values);
      break;
    case 4:
      glUniformMatrix4fv(glGetUniformLocation(program, name), count, transpose, values);
      break;
    default:
      break;
  }
}

int programBufferClass::compileDirect(char const* vertexSource, char const* fragmentSource) {
  Initialize();
  glShaderSource(vertexShader, 1, &vertexSource, nullptr);
  glShaderSource(fragmentShader, 1, &fragmentSource, nullptr);
  // Bit 1 marks a vertex compile failure, bit 2 a fragment one and bit 4 a link failure; a
  // fragment compile error also fails the link, giving 6, and 0 means success.
  int failed = 0;
  if (!compileShader(vertexShader, "Compile error in vertex shader.\n")) failed |= 1;
  if (!compileShader(fragmentShader, "Compile error in fragment shader.\n")) failed |= 2;
  // Attached and linked even after a compile failure so the link log is printed.
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragmentShader);
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    _printf("Link error at program %d\n", int(program));
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    // Length counts the terminator, so under 2 is an empty log.
    if (length >= 2) {
      std::vector<char> log(length, '\0');
      glGetProgramInfoLog(program, length, nullptr, log.data());
      _printf("InfoLog:\n%s\n", log.data());
    }
    failed |= 4;
  }
  return failed;
}

int programBufferClass::compile(char const* vertexSource, char const* fragmentSource) {
  // Reports any error left by earlier code before compiling, then any from compiling.
  CheckGLErr();
  const int failed = compileDirect(vertexSource, fragmentSource);
  CheckGLErr();
  return failed;
}

// No status is read here; the shaders, once attached, are only flagged for deletion and go when
// the program does, and the caller's program name is overwritten.
void compileProgram(GLuint& program, char const* vertexSource, char const* fragmentSource) {
  const GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
  const GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(vertexShader, 1, &vertexSource, nullptr);
  glShaderSource(fragmentShader, 1, &fragmentSource, nullptr);
  glCompileShader(vertexShader);
  glCompileShader(fragmentShader);
  program = glCreateProgram();
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragmentShader);
  glDeleteShader(vertexShader);
  glDeleteShader(fragmentShader);
  glLinkProgram(program);
}

GLenum CheckGLErr() {
  // glGetError returns and clears one error flag per call, so other pending errors stay for later
  // checks.
  const GLenum code = glGetError();
  if (code == GL_NO_ERROR) {
    _printf("No Error.\n");
  } else {
    const GLubyte* text = gluErrorString(code);
    if (text)
      _printf("OpenGL Error: %s\n", reinterpret_cast<char const*>(text));
    else
      _printf("OpenGL Error: 0x%04X\n", unsigned(code));
  }
  return code;
}

GLenum CheckGLErr(char const* format, ...) {
  va_list args;
  va_start(args, format);
  // The caller's formatted heading comes before the check's own line.
  _vprintf(format, args);
  va_end(args);
  return CheckGLErr();
}

void CheckGLVersion() {
  _printf("OpenGL Version Infomation\n");
  const struct {
    GLenum name;
    char const* format;
  } lines[] = {{GL_VENDOR, "Vendor   : %s\n"},
               {GL_RENDERER, "Renderer : %s\n"},
               {GL_VERSION, "Version  : %s\n"},
               {GL_EXTENSIONS, "Extentions : %s\n"}};
  for (const auto& line : lines)
    if (const GLubyte* text = glGetString(line.name)) _printf(line.format, reinterpret_cast<char const*>(text));
}
