// OpenGL utilities for effects that render with OpenGL: thin owners of OpenGL 2.0 objects and of EXT frame-buffer
// objects, a GLSL program with its two shaders, and error and version reports on the debug output.
//
// Every call needs the caller's OpenGL context current; nothing here makes a context current or saves one. An
// object owns the names it generated and deletes them in its destructor, so the context that was current when it
// was made must be current when it dies. None of the classes can be copied: a copy would delete the same names
// twice. Binding a frame buffer here means GL_FRAMEBUFFER_EXT, and "unbind" binds 0 rather than what was bound.
#pragma once
#include "AE_Effect.h"
#include "GLHeaders.h"
#include "aeLibInit.h"
#include "aeTextOutput.h"

class xglRenderTarget;

// The xgl family lives in host memory (aeBase): make its objects while a host command is being handled.
class xglBufferObject : public aeBase {
 public:
  xglBufferObject() = default;
  ~xglBufferObject() override = default;
  xglBufferObject(const xglBufferObject&) = delete;
  xglBufferObject& operator=(const xglBufferObject&) = delete;

  virtual GLuint getID() const { return id; }
  virtual void setSize(unsigned /*width*/, unsigned /*height*/) {}
  virtual void attachTo(xglRenderTarget* /*target*/, unsigned /*attachment*/) {}
  virtual void setInternalFormat(unsigned /*format*/) {}
  virtual void setPixelType(unsigned /*type*/) {}

  GLuint id = 0;
};

class xglTextureBuffer : public xglBufferObject {
 public:
  explicit xglTextureBuffer(unsigned target);
  ~xglTextureBuffer() override;

  // Stores the description and binds the texture; only a GL_TEXTURE_2D texture is given storage.
  void setImage(int level, int internalFormat, int width, int height, int border, unsigned format, unsigned type,
                const void* pixels);
  // Storage of the stored level, formats and type, without data. A depth internal format is allocated with
  // GL_DEPTH_COMPONENT pixels whatever pixel format is stored, since OpenGL refuses any other.
  void setSize(unsigned width, unsigned height) override;
  void attachTo(xglRenderTarget* target, unsigned attachment) override;
  void setInternalFormat(unsigned format) override { internalFormat = format; }
  void setPixelType(unsigned type) override { pixelType = type; }

  void setParameter(unsigned name, int value);
  // Clamped edges and linear filters.
  void setDefaultParameters();
  // Uploads a host world as level 0 with internal format GL_RGBA, reading its A, R, G, B pixels as GL_ABGR_EXT:
  // the texture's red holds the host's blue and its blue the host's red.
  // `type` is the OpenGL type of one channel and `bytesPerPixel` the world's pixel size; 16-bit worlds are scaled
  // from the host's 0..32768 to OpenGL's full range. The unpack row length stays set to the world's. A world
  // without pixels, or one whose rows are too short for the pixels that OpenGL would read, uploads nothing.
  void unpackWorld(PF_LayerDef const* world, unsigned type, int bytesPerPixel);

  GLint level = 0;
  GLenum internalFormat = GL_RGBA32F_ARB;
  GLint width = 0;
  GLint height = 0;
  GLint border = 0;
  GLenum format = GL_RGBA;
  GLenum target;
  GLenum pixelType = GL_UNSIGNED_BYTE;
  GLint zOffset = 0;
};

class xglRenderBuffer : public xglBufferObject {
 public:
  xglRenderBuffer();
  ~xglRenderBuffer() override;

  void setSize(unsigned width, unsigned height) override;
  void attachTo(xglRenderTarget* target, unsigned attachment) override;
  void setInternalFormat(unsigned format) override { internalFormat = format; }

  GLenum internalFormat = GL_RGBA;
};

class xglFrameBuffer : public xglBufferObject {
 public:
  xglFrameBuffer();
  ~xglFrameBuffer() override;

  void setSize(unsigned /*width*/, unsigned /*height*/) override {}
  virtual void attacheTo(xglRenderTarget* /*target*/) {}

  // Attaches a 1-D, 2-D or 3-D texture (the z offset is the 3-D layer); other targets attach nothing.
  void attachTexture(unsigned textureTarget, unsigned texture, unsigned attachment, int level, int zOffset);
  void attachRenderBuffer(unsigned renderBuffer, unsigned attachment);
  // Detaches whatever texture or render buffer is at the attachment point.
  void unattach(unsigned attachment);
};

// A frame buffer with a color and a depth buffer of its own, each a texture or a render buffer, one pixel until
// sized.
class xglRenderTarget : public xglFrameBuffer {
 public:
  enum attachmentBufferType : int { TextureBuffer = 0, RenderBuffer = 1 };
  enum attachmentType : int { Color = 0, Depth = 1 };

  // An attachment of any other type, or one whose host memory is refused, gets no buffer object and is skipped
  // by every member.
  xglRenderTarget(attachmentBufferType color, attachmentBufferType depth);
  ~xglRenderTarget() override;

  using xglFrameBuffer::setSize;
  // Gives both buffers the pixel type, then the size.
  void setSize(unsigned width, unsigned height, unsigned pixelType);
  // Binds the attachment's texture to its target; a render buffer binds nothing.
  void bindTextureOf(attachmentType attachment);

  attachmentBufferType bufferTypes[2];
  xglBufferObject* buffers[2] = {nullptr, nullptr};
};

// The older family: plain owners without virtual functions.

class textureBufferClass {
 public:
  textureBufferClass();
  // Binds the new texture to the target unless it is 0.
  explicit textureBufferClass(unsigned target);
  ~textureBufferClass();
  textureBufferClass(const textureBufferClass&) = delete;
  textureBufferClass& operator=(const textureBufferClass&) = delete;

  // Replaces the texture with a new one without a target.
  void init();
  GLuint GetID() const { return id; }
  void SetTextureType(unsigned t) { target = t; }
  void Bind();
  void SetParameter(unsigned name, int value);
  // Binds; only a GL_TEXTURE_2D texture is given storage. Nothing is stored in the object.
  void SetImage(int level, int internalFormat, int width, int height, int border, unsigned format, unsigned type,
                const void* pixels);
  void SetDefaultParameters();
  // As xglTextureBuffer::unpackWorld, with the internal format chosen by type: GL_RGBA32F_ARB for GL_FLOAT,
  // GL_RGBA16 for GL_UNSIGNED_SHORT, GL_RGBA otherwise.
  void unpackWorld(PF_LayerDef const* world, unsigned type, int bytesPerPixel);

  GLuint id = 0;
  GLenum target = 0;
};

class renderBufferClass {
 public:
  renderBufferClass();
  ~renderBufferClass();
  renderBufferClass(const renderBufferClass&) = delete;
  renderBufferClass& operator=(const renderBufferClass&) = delete;

  // Replaces the render buffer with a new one.
  void init();
  GLuint GetID() const { return id; }
  void Storage(unsigned internalFormat, int width, int height);

  GLuint id = 0;
};

class frameBufferClass {
 public:
  frameBufferClass();
  // Unbinds, then deletes the frame buffer.
  ~frameBufferClass();
  frameBufferClass(const frameBufferClass&) = delete;
  frameBufferClass& operator=(const frameBufferClass&) = delete;

  GLuint GetID() const { return id; }
  void Bind();
  void Disable();
  void AttachTexture(unsigned textureTarget, unsigned texture, unsigned attachment, int level, int zOffset);
  void AttachRenderBuffer(unsigned renderBuffer, unsigned attachment);
  void Unattach(unsigned attachment);

  GLuint id = 0;
};

// A frame buffer with a color and a depth attachment of its own, each a texture or a render buffer.
class frameBufferMaster : public frameBufferClass {
 public:
  frameBufferMaster(bool colorAsRenderBuffer, bool depthAsRenderBuffer);
  ~frameBufferMaster();

  // Releases the frame buffer and its attachments and builds them again.
  void initialize(bool colorAsRenderBuffer, bool depthAsRenderBuffer);
  void SetSize(int width, int height, unsigned type);
  void BindColorTexture();
  void BindDepthTexture();

  bool colorIsTexture = false;
  bool depthIsTexture = false;
  textureBufferClass* textures = nullptr;  // color texture first; AEMalloc memory
  GLuint* renderBuffers = nullptr;         // color render buffer first; AEMalloc memory

 private:
  void build(bool colorAsRenderBuffer, bool depthAsRenderBuffer, bool reportErrors);
  void release();
  textureBufferClass* colorTexture() const;
  textureBufferClass* depthTexture() const;
  GLuint colorRenderBuffer() const;
  GLuint depthRenderBuffer() const;
};

class dataBufferClass {
 public:
  dataBufferClass();
  explicit dataBufferClass(unsigned target);
  ~dataBufferClass();
  dataBufferClass(const dataBufferClass&) = delete;
  dataBufferClass& operator=(const dataBufferClass&) = delete;

  void Bind();
  void Bind(unsigned target);
  void BufferData(long size, const void* data, unsigned usage);
  void BufferData(unsigned target, long size, const void* data, unsigned usage);

  GLuint id = 0;
  GLenum target = 0;
};

// A GLSL program and its vertex and fragment shader, deleted together.
class programBufferClass {
 public:
  programBufferClass() = default;
  ~programBufferClass() { Clear(); }
  programBufferClass(const programBufferClass&) = delete;
  programBufferClass& operator=(const programBufferClass&) = delete;

  // Clears, then creates a new program and two new shaders.
  void Initialize();
  // Deletes the program and its shaders; unsets the program in use.
  void Clear();
  void Bind();
  void Unbind();
  bool IsValid() const;

  // Set a uniform of the program in use, found by name in this program.
  void uniform(char const* name, float x);
  void uniform(char const* name, float x, float y);
  void uniform(char const* name, float x, float y, float z);
  void uniform(char const* name, float x, float y, float z, float w);
  void uniform(char const* name, int x);
  void uniform(char const* name, int x, int y);
  void uniform(char const* name, int x, int y, int z);
  void uniform(char const* name, int x, int y, int z, int w);
  // A 2x2, 3x3 or 4x4 matrix uniform; any other size sets nothing.
  void uniformMatrix(char const* name, int size, int count, unsigned char transpose, float const* values);

  // Compiles both sources into a new program and links it, leaving it not in use. The result has bit 0 set when
  // the vertex shader failed to compile, bit 1 for the fragment shader and bit 2 when linking failed; the failures
  // and their logs go to the debug output.
  int compileDirect(char const* vertexSource, char const* fragmentSource);
  // compileDirect with the OpenGL error state reported before and after.
  int compile(char const* vertexSource, char const* fragmentSource);

  GLuint program = 0;
  GLuint fragmentShader = 0;
  GLuint vertexShader = 0;
};

// Compiles, attaches and links the two sources into a new program stored in `program`; the shaders are released
// to the program. Reports nothing: the caller reads the link status.
void compileProgram(GLuint& program, char const* vertexSource, char const* fragmentSource);

// Reports glGetError on the debug output and returns it (0 for none); the second form writes its text first.
GLenum CheckGLErr();
GLenum CheckGLErr(char const* format, ...) AE_PRINTF_FORMAT(1, 2);

// Writes the OpenGL vendor, renderer, version and extensions to the debug output.
void CheckGLVersion();
