// The support library's OpenGL helpers on Windows: the wrapper classes and the fixed-function camera and light,
// with GLEW's entry points in the plug-in's own context and the simulated host's memory and worlds.
#include "GLHeaders.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "AEGL_FixedFunction.h"
#include "AEGL_Utils.h"
#include "ProjectFixture.h"
#include "SetWGLContext.h"
#include "WindowDevice.h"

namespace {

using tsyhost::Depth;
using tsyhost::Pixel;
using tsyhost::Worlds;

// The simulated host's project with a command being handled (the library's objects live in host memory), and the
// plug-in's window device with its context current for the test's length.
class LibraryGL : public ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    ASSERT_EQ(wglGetCurrentContext(), nullptr);
    device.create();
    ASSERT_TRUE(device.initGLEW());
    scope = new SetWGLContext(device);
    ASSERT_TRUE(scope->ready());
  }
  void TearDown() override {
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    delete scope;
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ProjectFixture::TearDown();
  }

  // OpenGL's matrix, column-major, as row r and column c on paper.
  static double glEntry(GLenum which, int r, int c) {
    GLdouble m[16];
    glGetDoublev(which, m);
    return m[c * 4 + r];
  }

  WindowDevice device;
  SetWGLContext* scope = nullptr;
};

const char* kVertex = "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n";
const char* kFragment = "uniform vec4 colour;\nvoid main() { gl_FragColor = colour; }\n";

TEST_F(LibraryGL, WrapperClassesRenderAndReleaseTheirNames) {
  auto* target = new xglRenderTarget(xglRenderTarget::TextureBuffer, xglRenderTarget::RenderBuffer);
  ASSERT_NE(target, nullptr);
  target->setSize(4, 2, GL_FLOAT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->getID());
  EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));

  programBufferClass program;
  ASSERT_EQ(program.compileDirect(kVertex, kFragment), 0);
  program.Bind();
  program.uniform("colour", 0.25f, 0.5f, 0.75f, 1.0f);
  glViewport(0, 0, 4, 2);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 4, 0, 2, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(4, 0);
  glVertex2f(4, 2);
  glVertex2f(0, 2);
  glEnd();
  program.Unbind();
  float texel[4] = {0, 0, 0, 0};
  glReadPixels(3, 1, 1, 1, GL_RGBA, GL_FLOAT, texel);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  EXPECT_FLOAT_EQ(texel[0], 0.25f);
  EXPECT_FLOAT_EQ(texel[2], 0.75f);

  auto* colour = static_cast<xglTextureBuffer*>(target->buffers[xglRenderTarget::Color]);
  const GLuint frameBuffer = target->getID(), texture = colour->getID(),
               depth = target->buffers[xglRenderTarget::Depth]->getID();
  EXPECT_EQ(colour->width, 4);
  EXPECT_EQ(colour->internalFormat, GLenum(GL_RGBA32F_ARB));
  delete target;
  EXPECT_FALSE(glIsFramebufferEXT(frameBuffer));
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_FALSE(glIsRenderbufferEXT(depth));

  // A fragment shader that does not compile, and so a program that does not link.
  EXPECT_EQ(program.compileDirect(kVertex, "void main() { gl_FragColor = nothing; }\n"), 6);
  const GLuint programName = program.program;
  program.Clear();
  EXPECT_FALSE(glIsProgram(programName));

  {
    frameBufferMaster master(false, true);
    master.SetSize(8, 8, GL_UNSIGNED_BYTE);
    master.Bind();
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    master.Disable();
    dataBufferClass buffer(GL_ARRAY_BUFFER);
    const float data[4] = {1, 2, 3, 4};
    buffer.BufferData(long(sizeof data), data, GL_STATIC_DRAW);
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, GLint(sizeof data));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  EXPECT_EQ(CheckGLErr("after the wrappers: "), GLenum(GL_NO_ERROR));
  CheckGLVersion();
}

TEST_F(LibraryGL, HostWorldUploadsInTheHostsChannelOrder) {
  PF_EffectWorld* world = host.worlds().create(2, 1, Depth::Bits16);
  Worlds::set(*world, Depth::Bits16, 0, 0, Pixel{1.0f, 0.25f, 0.5f, 0.75f});
  Worlds::set(*world, Depth::Bits16, 1, 0, Pixel{0.5f, 0.0f, 1.0f, 0.0f});
  textureBufferClass texture(GL_TEXTURE_2D);
  texture.unpackWorld(world, GL_UNSIGNED_SHORT, 8);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  float texels[2][4];
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels);
  // Read as ABGR: the texture's red is the host's blue and its blue the host's red; 32768 is full.
  EXPECT_NEAR(texels[0][0], 0.75f, 1e-4f);
  EXPECT_NEAR(texels[0][1], 0.5f, 1e-4f);
  EXPECT_NEAR(texels[0][2], 0.25f, 1e-4f);
  EXPECT_NEAR(texels[0][3], 1.0f, 1e-4f);
  EXPECT_NEAR(texels[1][3], 0.5f, 1e-4f);
  GLfloat scale = 0;
  glGetFloatv(GL_RED_SCALE, &scale);
  EXPECT_EQ(scale, 1.0f);
}

TEST_F(LibraryGL, CamerasLightAndShapes) {
  // A 200 x 100 composition seen by an unturned camera at the origin with zoom 100: frustum (-1, 1, 0.5, -0.5,
  // 1, 32768) times the view diag(1, -1, -1).
  const Composition record{200, 100, 200, A_Ratio{1, 1}};
  Camera cam{};
  for (int i = 0; i < 4; ++i) cam.layer.matrix.mat[i][i] = 1;
  cam.zoom = 100;
  SetGLCamera(&cam, &record);
  const double a = 32769.0 / 32767.0, b = 65536.0 / 32767.0;
  EXPECT_NEAR(glEntry(GL_PROJECTION_MATRIX, 0, 0), 1, 1e-6);
  EXPECT_NEAR(glEntry(GL_PROJECTION_MATRIX, 1, 1), 2, 1e-6);
  EXPECT_NEAR(glEntry(GL_PROJECTION_MATRIX, 2, 2), a, 1e-6);
  EXPECT_NEAR(glEntry(GL_PROJECTION_MATRIX, 2, 3), -b, 1e-6);
  EXPECT_NEAR(glEntry(GL_PROJECTION_MATRIX, 3, 2), 1, 1e-6);
  SetAccCamera(&cam, &record, 0, 0);
  EXPECT_NEAR(glEntry(GL_PROJECTION_MATRIX, 2, 2), 32768.0 / 32766.0, 1e-6) << "far plane 32767";

  // The host's default camera of the project's 1920 x 1080 composition, from the effect without a camera: its
  // window's width at the near plane is 1920 / distance.
  comp->cameraDistance = 960;
  AEO::Composition composition(basic(), reinterpret_cast<AEGP_CompH>(comp));
  AEO::Interface effectInterface(basic(), in_data.effect_ref);
  const A_Time time{0, 30};
  setCameraToGL(&in_data, composition, effectInterface, &time);
  EXPECT_NEAR(glEntry(GL_PROJECTION_MATRIX, 0, 0), 1.0, 1e-6);
  EXPECT_NEAR(glEntry(GL_PROJECTION_MATRIX, 1, 1), 2 * 960.0 / 1080, 1e-6);
  AEO::CameraLayer noCamera(basic(), nullptr);
  glLoadMatrixd(std::array<double, 16>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}.data());
  setActiveCameraToGL(&in_data, composition, noCamera, &time);
  EXPECT_EQ(glEntry(GL_PROJECTION_MATRIX, 0, 0), 1.0) << "no camera type: the identity";
  setDefaultCameraToGL(&in_data, composition);
  EXPECT_NEAR(glEntry(GL_PROJECTION_MATRIX, 0, 0), 1.0, 1e-6);
  glMatrixMode(GL_MODELVIEW);

  // A spot light with a cone of 90 degrees.
  Light spot{};
  for (int i = 0; i < 4; ++i) spot.layer.matrix.mat[i][i] = 1;
  spot.lightType = AEGP_LightType_SPOT;
  spot.intensity = 50;
  spot.color[0] = spot.color[1] = spot.color[2] = spot.color[3] = 1;
  spot.coneAngle = 90;
  SetGLLight(GL_LIGHT0, &spot);
  GLfloat cutoff = 0, diffuse[4] = {0, 0, 0, 0};
  glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  EXPECT_EQ(cutoff, 45.0f);
  EXPECT_FLOAT_EQ(diffuse[1], 0.5f);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  SetGLLight(GL_LIGHT0, nullptr);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));

  const PF_FloatVector centre{0, 0, 0}, normal{0, 0, 1};
  glBegin(GL_QUADS);
  DrawCube(&centre, 2);
  DrawDQuad(&centre, &normal, 1, 0.5);
  glEnd();
}

}  // namespace
