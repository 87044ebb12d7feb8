#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AEGL_FixedFunction.h"
#include "AEGL_Utils.h"
#include "HostGLFixture.h"
#include "ProjectFixture.h"
#include "VectorMath.h"

namespace {

// Row-major 4 x 4 as it acts on column vectors, the way OpenGL's matrices are written on paper.
struct Mat {
  double m[4][4];
};

Mat glMatrix(GLenum which) {
  GLdouble stored[16];
  glGetDoublev(which, stored);
  Mat out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = stored[c * 4 + r];
  return out;
}

Mat product(const Mat& a, const Mat& b) {
  Mat out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) out.m[r][c] += a.m[r][k] * b.m[k][c];
  return out;
}

// The matrices glFrustum and gluLookAt multiply on, as their manual pages define them.
Mat frustum(double l, double r, double b, double t, double n, double f) {
  return Mat{{{2 * n / (r - l), 0, (r + l) / (r - l), 0},
              {0, 2 * n / (t - b), (t + b) / (t - b), 0},
              {0, 0, -(f + n) / (f - n), -2 * f * n / (f - n)},
              {0, 0, -1, 0}}};
}

Mat lookAt(PF_FloatVector eye, PF_FloatVector centre, PF_FloatVector up) {
  PF_FloatVector f = centre - eye;
  f.normalize();
  PF_FloatVector s = Cross(&f, &up);
  s.normalize();
  const PF_FloatVector u = Cross(&s, &f);
  return Mat{{{s.x, s.y, s.z, -(s * eye)}, {u.x, u.y, u.z, -(u * eye)}, {-f.x, -f.y, -f.z, f * eye}, {0, 0, 0, 1}}};
}

// OpenGL keeps its matrices in single precision: the tolerance is relative to the largest entry.
void expectMatrix(const Mat& got, const Mat& want, const std::string& what, double tolerance = 1e-6) {
  double scale = 1;
  for (const auto& row : want.m)
    for (double e : row) scale = std::max(scale, std::fabs(e));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance * scale) << what << " [" << r << "][" << c << "]";
}

const Mat kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// A camera transform (host rows: x, y and z axes, then the position) turned about y and x, looking at `target`
// from `distance` away.
A_Matrix4 cameraLookingAt(PF_FloatVector target, double distance) {
  const PF_FloatMatrix turnY = MakeRotMat(1, 0.25), turnX = MakeRotMat(0, 0.15);
  const PF_FloatMatrix rows = turnX * turnY;
  A_Matrix4 m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.mat[r][c] = rows.mat[r][c];
  const PF_FloatVector axis{m.mat[2][0], m.mat[2][1], m.mat[2][2]};
  const PF_FloatVector eye = target - distance * axis;
  m.mat[3][0] = eye.x, m.mat[3][1] = eye.y, m.mat[3][2] = eye.z, m.mat[3][3] = 1;
  return m;
}

// The vertices as OpenGL receives them, captured with transform feedback of a program that passes them on.
std::vector<PF_FloatVector> fedBack(const std::function<void()>& vertices) {
  xglRenderTarget target(xglRenderTarget::RenderBuffer, xglRenderTarget::RenderBuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.getID());
  GLuint program = 0;
  compileProgram(program, "#version 130\nout vec3 p;\nvoid main() { p = gl_Vertex.xyz; gl_Position = vec4(0.0); }\n",
                 "#version 130\nvoid main() { gl_FragColor = vec4(1.0); }\n");
  const char* captured[] = {"p"};
  glTransformFeedbackVaryings(program, 1, captured, GL_INTERLEAVED_ATTRIBS);
  glLinkProgram(program);
  glUseProgram(program);
  dataBufferClass buffer(GL_TRANSFORM_FEEDBACK_BUFFER);
  std::vector<GLfloat> xyz(3 * 64, 0.0f);
  buffer.BufferData(long(xyz.size() * sizeof(GLfloat)), nullptr, GL_STATIC_READ);
  glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer.id);
  GLuint query = 0;
  glGenQueries(1, &query);
  glEnable(GL_RASTERIZER_DISCARD);
  glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, query);
  glBeginTransformFeedback(GL_POINTS);
  glBegin(GL_POINTS);
  vertices();
  glEnd();
  glEndTransformFeedback();
  glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
  glDisable(GL_RASTERIZER_DISCARD);
  GLuint count = 0;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
  glDeleteQueries(1, &query);
  glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, GLsizeiptr(xyz.size() * sizeof(GLfloat)), xyz.data());
  glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
  glUseProgram(0);
  glDeleteProgram(program);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  std::vector<PF_FloatVector> out;
  for (GLuint i = 0; i < count && i < 64; ++i) out.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
  return out;
}

// The composition of the project's effect layer, made 200 x 100 with square pixels, and a frame buffer of that
// size. Every test ends with the context it started with still current.
class FixedFunction : public WithGL<ProjectFixture> {
 protected:
  void SetUp() override {
    WithGL<ProjectFixture>::SetUp();
    comp->item->width = 200;
    comp->item->height = 100;
    comp->cameraDistance = 200;
    record.width = 200;
    record.height = 100;
    record.cameraDistance = 200;
    record.pixelAspect = A_Ratio{1, 1};
    binding = EGLBinding::current();
  }
  void TearDown() override {
    EXPECT_EQ(EGLBinding::current(), binding) << "the current context changed";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    WithGL<ProjectFixture>::TearDown();
  }

  AEGP_CompH compH() { return reinterpret_cast<AEGP_CompH>(comp); }
  tsyhost::Layer& addCamera(const A_Matrix4& toWorld, double zoom) {
    tsyhost::Layer& camera = project().addLayer(*comp, nullptr, "Camera 1", AEGP_ObjectType_CAMERA);
    camera.toWorld = toWorld;
    project().layerStream(camera, AEGP_LayerStream_ZOOM)->value.num[0] = zoom;
    return camera;
  }
  static Camera cameraRecord(const A_Matrix4& toWorld, double zoom) {
    Camera cam{};
    cam.layer.matrix = toWorld;
    cam.zoom = zoom;
    return cam;
  }
  // The host's default camera as a record: at the centre, the composition's distance in front.
  Camera defaultCamera() const {
    A_Matrix4 m{};
    for (int i = 0; i < 4; ++i) m.mat[i][i] = 1;
    m.mat[3][0] = record.width / 2, m.mat[3][1] = record.height / 2, m.mat[3][2] = -record.cameraDistance;
    return cameraRecord(m, record.cameraDistance);
  }

  // Draws the square with the camera that `setUp` makes and checks that its corners land at the composition
  // pixels that the camera record predicts, to within a pixel.
  void expectSquareWhereTheRecordProjectsIt(const std::function<void()>& setUp, const Camera& cam) {
    const PF_FloatVector centre{100, 50, 0}, normal{0.1, 0.2, 1};
    const double size = 30, angle = 0.4;
    xglRenderTarget target(xglRenderTarget::RenderBuffer, xglRenderTarget::RenderBuffer);
    target.setSize(200, 100, GL_UNSIGNED_BYTE);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.getID());
    glViewport(0, 0, 200, 100);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setUp();
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    DrawDQuad(&centre, &normal, size, angle);
    glEnd();
    std::vector<unsigned char> red(200 * 100);
    glReadPixels(0, 0, 200, 100, GL_RED, GL_UNSIGNED_BYTE, red.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    // The covered pixels' bounds; frame-buffer row y is composition row y.
    int minX = 200, maxX = -1, minY = 100, maxY = -1;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x)
        if (red[y * 200 + x])
          minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    ASSERT_GE(maxX, 0) << "nothing drawn";
    // The corners as the vertex routine gives them to OpenGL, projected by the scene readers.
    double pMinX = 1e9, pMaxX = -1e9, pMinY = 1e9, pMaxY = -1e9;
    const std::vector<PF_FloatVector> corners = fedBack([&] { DrawDQuad(&centre, &normal, size, angle); });
    ASSERT_EQ(corners.size(), 4u);
    for (const PF_FloatVector& corner : corners) {
      const PF_FloatVector inCamera = WorldToCamera(&cam, &corner);
      double x = 0, y = 0;
      CameraToCompXY(&record, &cam, &inCamera, &x, &y);
      pMinX = std::min(pMinX, x), pMaxX = std::max(pMaxX, x), pMinY = std::min(pMinY, y), pMaxY = std::max(pMaxY, y);
      bool drawnNear = false;
      for (int j = std::max(0, int(y) - 2); j <= std::min(99, int(y) + 2); ++j)
        for (int i = std::max(0, int(x) - 2); i <= std::min(199, int(x) + 2); ++i)
          drawnNear |= red[j * 200 + i] && std::fabs(i + 0.5 - x) <= 1.5 && std::fabs(j + 0.5 - y) <= 1.5;
      EXPECT_TRUE(drawnNear) << "nothing drawn within a pixel of the corner (" << x << ", " << y << ")";
    }
    EXPECT_NEAR(minX, pMinX, 1.0);
    EXPECT_NEAR(maxX + 1, pMaxX, 1.0);
    EXPECT_NEAR(minY, pMinY, 1.0);
    EXPECT_NEAR(maxY + 1, pMaxY, 1.0);
  }

  Composition record{};
  EGLBinding binding{};
  const A_Time time{0, 30};
};

// Projection matrices built by hand from the windows the cameras ask for.

TEST_F(FixedFunction, RecordCameraLoadsItsFrustumAndViewOntoTheProjection) {
  // A camera at the origin, unturned: the view only turns y and z round.
  const Camera cam = cameraRecord(A_Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(1, 2, 3);
  const Mat modelView = glMatrix(GL_MODELVIEW_MATRIX);
  SetGLCamera(&cam, &record);
  const double a = 32769.0 / 32767.0, b = 65536.0 / 32767.0;
  // Frustum (-1, 1, 0.5, -0.5, 1, 32768) times the view diag(1, -1, -1).
  expectMatrix(glMatrix(GL_PROJECTION_MATRIX), Mat{{{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, a, -b}, {0, 0, 1, 0}}},
               "square pixels");
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_PROJECTION);
  expectMatrix(glMatrix(GL_MODELVIEW_MATRIX), modelView, "model-view untouched");

  record.pixelAspect = A_Ratio{2, 1};
  SetGLCamera(&cam, &record);
  expectMatrix(glMatrix(GL_PROJECTION_MATRIX), Mat{{{0.5, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, a, -b}, {0, 0, 1, 0}}},
               "wide pixels widen the window");
}

TEST_F(FixedFunction, DefaultCameraOfTheCompositionFromTheHost) {
  AEO::Composition c(basic(), compH());
  setDefaultCameraToGL(&in_data, c);
  const double a = 32769.0 / 32767.0, b = 65536.0 / 32767.0;
  // Frustum (-0.5, 0.5, 0.25, -0.25, 1, 32768) times the view from (100, 50, -200).
  expectMatrix(glMatrix(GL_PROJECTION_MATRIX),
               Mat{{{2, 0, 0, -200}, {0, 4, 0, -200}, {0, 0, a, 200 * a - b}, {0, 0, 1, 200}}}, "default camera");
  // Wide pixels: the window twice as wide (x scaled by a half), the eye still at the centre.
  comp->item->pixelAspect = A_Ratio{2, 1};
  setDefaultCameraToGL(&in_data, c);
  expectMatrix(glMatrix(GL_PROJECTION_MATRIX),
               Mat{{{1, 0, 0, -100}, {0, 4, 0, -200}, {0, 0, a, 200 * a - b}, {0, 0, 1, 200}}}, "wide pixels");
  EXPECT_EQ(c.err, 0);
}

TEST_F(FixedFunction, JitteredCameraKeepsThePlaneAtTheZoomDistanceInPlace) {
  const Camera cam = cameraRecord(cameraLookingAt({100, 50, 0}, 250), 250);
  SetGLCamera(&cam, &record);
  const Mat still = glMatrix(GL_PROJECTION_MATRIX);
  SetAccCamera(&cam, &record, 0, 0);
  // Unjittered it is the same camera with the far plane at 32767.
  const PF_FloatVector eye = cam.layer.position(), axis = cam.layer.direction(2), up = -cam.layer.direction(1);
  expectMatrix(
      glMatrix(GL_PROJECTION_MATRIX),
      product(frustum(-1.0 * 100 / 250, 100.0 / 250, 50.0 / 250, -50.0 / 250, 1, 32767), lookAt(eye, eye + axis, up)),
      "no jitter");
  // Jittered: the eye moves by dx along the camera's x axis and dy against its y axis, the window back.
  const double dx = 0.5, dy = -0.25;
  SetAccCamera(&cam, &record, dx, dy);
  const Mat jittered = glMatrix(GL_PROJECTION_MATRIX);
  const PF_FloatVector moved = eye + dx * cam.layer.direction(0) - dy * cam.layer.direction(1);
  expectMatrix(jittered,
               product(frustum((-100 - dx) / 250, (100 - dx) / 250, (50 - dy) / 250, (-50 - dy) / 250, 1, 32767),
                       lookAt(moved, moved + axis, up)),
               "jittered");
  // Points on the plane at the zoom distance project where the still camera puts them; others do not.
  auto ndc = [](const Mat& m, PF_FloatVector p) {
    double clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = m.m[r][0] * p.x + m.m[r][1] * p.y + m.m[r][2] * p.z + m.m[r][3];
    return std::make_pair(clip[0] / clip[3], clip[1] / clip[3]);
  };
  const PF_FloatVector right = cam.layer.direction(0), down = cam.layer.direction(1);
  for (PF_FloatVector onPlane : {eye + 250 * axis, eye + 250 * axis + 40 * right - 30 * down}) {
    EXPECT_NEAR(ndc(jittered, onPlane).first, ndc(still, onPlane).first, 1e-5);
    EXPECT_NEAR(ndc(jittered, onPlane).second, ndc(still, onPlane).second, 1e-5);
  }
  const PF_FloatVector nearer = eye + 100 * axis;
  EXPECT_GT(std::fabs(ndc(jittered, nearer).first - ndc(still, nearer).first), 1e-3);
}

TEST_F(FixedFunction, ActiveCameraLayerMatchesTheRecordCameraInEveryViewForm) {
  const A_Matrix4 toWorld = cameraLookingAt({100, 50, 0}, 250);
  tsyhost::Layer& layer = addCamera(toWorld, 250);
  const Camera cam = cameraRecord(toWorld, 250);
  SetGLCamera(&cam, &record);
  const Mat fromRecord = glMatrix(GL_PROJECTION_MATRIX);

  AEO::Composition c(basic(), compH());
  AEO::CameraLayer camera(basic(), layerH(&layer));
  setActiveCameraToGL(&in_data, c, camera, &time);
  expectMatrix(glMatrix(GL_PROJECTION_MATRIX), fromRecord, "unparented: the transposed view");
  layer.parent = this->layer;  // any parent: the view is the inverted transform
  setActiveCameraToGL(&in_data, c, camera, &time);
  expectMatrix(glMatrix(GL_PROJECTION_MATRIX), fromRecord, "parented: the inverted view");
  EXPECT_EQ(camera.err, 0);

  // Through the effect: its active camera, or the default camera without one.
  AEO::Interface effect(basic(), in_data.effect_ref);
  setCameraToGL(&in_data, c, effect, &time);
  expectMatrix(glMatrix(GL_PROJECTION_MATRIX), fromRecord, "the effect's camera");
  layer.flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE;
  setCameraToGL(&in_data, c, effect, &time);
  const Mat noCamera = glMatrix(GL_PROJECTION_MATRIX);
  setDefaultCameraToGL(&in_data, c);
  expectMatrix(noCamera, glMatrix(GL_PROJECTION_MATRIX), "no camera: the default camera");
}

TEST_F(FixedFunction, ActiveCameraStretchesItsTransformByThePixelAspect) {
  comp->item->pixelAspect = A_Ratio{2, 1};
  tsyhost::Layer& layer = addCamera(A_Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {60, 50, -250, 1}}}, 250);
  AEO::Composition c(basic(), compH());
  AEO::CameraLayer camera(basic(), layerH(&layer));
  setActiveCameraToGL(&in_data, c, camera, &time);
  // x doubled about the centre: the x axis becomes (2, 0, 0) and the position (20, 50, -250). Frustum
  // (-0.8, 0.8, 0.2, -0.2, 1, 32768) times the view [2 0 0 -40; 0 -1 0 50; 0 0 -1 -250].
  const double a = 32769.0 / 32767.0, b = 65536.0 / 32767.0;
  expectMatrix(glMatrix(GL_PROJECTION_MATRIX),
               Mat{{{2.5, 0, 0, -50}, {0, 5, 0, -250}, {0, 0, a, 250 * a - b}, {0, 0, 1, 250}}}, "wide pixels");
}

TEST_F(FixedFunction, OrthographicAndUnknownCameraTypes) {
  A_Matrix4 toWorld{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {100, 50, -500, 1}}};
  tsyhost::Layer& layer = addCamera(toWorld, 250);
  layer.cameraType = AEGP_CameraType_ORTHOGRAPHIC;
  AEO::Composition c(basic(), compH());
  AEO::CameraLayer camera(basic(), layerH(&layer));
  setActiveCameraToGL(&in_data, c, camera, &time);
  // Ortho (-100, 100, 50, -50, 1, 32768) times the view from (100, 50, -500).
  expectMatrix(glMatrix(GL_PROJECTION_MATRIX),
               Mat{{{0.01, 0, 0, -1}, {0, 0.02, 0, -1}, {0, 0, 2.0 / 32767, (1000.0 - 32769) / 32767}, {0, 0, 0, 1}}},
               "orthographic");
  for (AEGP_CameraType other : {2, -1}) {
    layer.cameraType = other;
    setActiveCameraToGL(&in_data, c, camera, &time);
    expectMatrix(glMatrix(GL_PROJECTION_MATRIX), kIdentity, "type " + std::to_string(other));
  }
}

// Rendered: the square's corners where the scene readers project them.

TEST_F(FixedFunction, SquareLandsWhereTheCameraRecordProjectsIt) {
  const Camera cam = cameraRecord(cameraLookingAt({100, 50, 0}, 250), 250);
  expectSquareWhereTheRecordProjectsIt([&] { SetGLCamera(&cam, &record); }, cam);
}

TEST_F(FixedFunction, SquareLandsWhereTheHostCamerasProjectIt) {
  AEO::Composition c(basic(), compH());
  expectSquareWhereTheRecordProjectsIt([&] { setDefaultCameraToGL(&in_data, c); }, defaultCamera());
  const A_Matrix4 toWorld = cameraLookingAt({90, 55, 20}, 300);
  tsyhost::Layer& layer = addCamera(toWorld, 280);
  AEO::CameraLayer camera(basic(), layerH(&layer));
  expectSquareWhereTheRecordProjectsIt([&] { setActiveCameraToGL(&in_data, c, camera, &time); },
                                       cameraRecord(toWorld, 280));
}

// Lights, read back from OpenGL.

struct LightState {
  bool enabled;
  float position[4], ambient[4], diffuse[4], specular[4], direction[3];
  float cutoff, exponent, constant, linear, quadratic;
};

LightState lightState(GLenum light) {
  LightState s{};
  s.enabled = glIsEnabled(light);
  glGetLightfv(light, GL_POSITION, s.position);
  glGetLightfv(light, GL_AMBIENT, s.ambient);
  glGetLightfv(light, GL_DIFFUSE, s.diffuse);
  glGetLightfv(light, GL_SPECULAR, s.specular);
  glGetLightfv(light, GL_SPOT_DIRECTION, s.direction);
  glGetLightfv(light, GL_SPOT_CUTOFF, &s.cutoff);
  glGetLightfv(light, GL_SPOT_EXPONENT, &s.exponent);
  glGetLightfv(light, GL_CONSTANT_ATTENUATION, &s.constant);
  glGetLightfv(light, GL_LINEAR_ATTENUATION, &s.linear);
  glGetLightfv(light, GL_QUADRATIC_ATTENUATION, &s.quadratic);
  return s;
}

void expectFloats(const float* got, std::vector<float> want, const std::string& what) {
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " " << i;
}

TEST_F(FixedFunction, LightFromARecordOfEachType) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A light at (10, 20, 30) whose axis is (0, 0, 2) scaled in its transform; colour alpha 1, red 1, green 0.5,
  // blue 0.25 at 50 percent.
  Light light{};
  light.layer.matrix = A_Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {10, 20, 30, 1}}};
  light.intensity = 50;
  light.color[0] = 1, light.color[1] = 1, light.color[2] = 0.5f, light.color[3] = 0.25f;
  light.coneAngle = 90;
  light.coneFeather = 50;
  const std::vector<float> lit{0.5f, 0.25f, 0.125f, 0.5f}, black{0, 0, 0, 0};

  light.lightType = AEGP_LightType_SPOT;
  SetGLLight(GL_LIGHT1, &light);
  LightState s = lightState(GL_LIGHT1);
  EXPECT_TRUE(s.enabled);
  expectFloats(s.position, {10, 20, 30, 1}, "spot position");
  expectFloats(s.ambient, black, "spot ambient");
  expectFloats(s.diffuse, lit, "spot diffuse");
  expectFloats(s.specular, lit, "spot specular");
  expectFloats(s.direction, {0, 0, 1}, "spot direction, normalised");
  EXPECT_EQ(s.cutoff, 45.0f);
  EXPECT_EQ(s.exponent, 64.0f);
  EXPECT_EQ(s.constant, 1.0f);
  EXPECT_EQ(s.linear, 0.0f);
  EXPECT_EQ(s.quadratic, 0.0f);

  light.lightType = AEGP_LightType_POINT;
  SetGLLight(GL_LIGHT1, &light);
  s = lightState(GL_LIGHT1);
  expectFloats(s.position, {10, 20, 30, 1}, "point position");
  EXPECT_EQ(s.cutoff, 180.0f);
  EXPECT_EQ(s.exponent, 0.0f);

  light.lightType = AEGP_LightType_PARALLEL;
  SetGLLight(GL_LIGHT1, &light);
  s = lightState(GL_LIGHT1);
  expectFloats(s.position, {0, 0, -2, 0}, "parallel: towards the light, at infinity");
  expectFloats(s.direction, {0, 0, 2}, "parallel direction");
  EXPECT_EQ(s.cutoff, 180.0f);

  light.lightType = AEGP_LightType_AMBIENT;
  SetGLLight(GL_LIGHT1, &light);
  s = lightState(GL_LIGHT1);
  expectFloats(s.ambient, lit, "ambient");
  expectFloats(s.diffuse, black, "ambient diffuse");
  expectFloats(s.specular, black, "ambient specular");

  // Positions are taken in the model-view space of the moment.
  glTranslated(1, 2, 3);
  light.lightType = AEGP_LightType_POINT;
  SetGLLight(GL_LIGHT1, &light);
  expectFloats(lightState(GL_LIGHT1).position, {11, 22, 33, 1}, "moved by the model-view matrix");

  SetGLLight(GL_LIGHT1, nullptr);
  s = lightState(GL_LIGHT1);
  EXPECT_FALSE(s.enabled);
  for (const float* colour : {s.ambient, s.diffuse, s.specular, s.position}) expectFloats(colour, black, "cleared");
  expectFloats(s.direction, {0, 0, 0}, "cleared direction");
  EXPECT_EQ(s.cutoff, 0.0f);
  EXPECT_EQ(s.constant, 0.0f);
}

void expectVertices(const std::vector<PF_FloatVector>& got, const std::vector<PF_FloatVector>& want,
                    const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << what << " vertex " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << what << " vertex " << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-5) << what << " vertex " << i;
  }
}

TEST_F(FixedFunction, CubeFacesInOrder) {
  const PF_FloatVector origin{0, 0, 0};
  const std::vector<PF_FloatVector> got = fedBack([&] { DrawCube(&origin, 2); });
  // Face f has axis f mod 3 at -1 (the first three) or +1; its corners run (-,-), (-,+), (+,+), (+,-) over the
  // next two axes in turn.
  std::vector<PF_FloatVector> want;
  for (int f = 0; f < 6; ++f)
    for (auto b : {std::make_pair(-1.0, -1.0), {-1.0, 1.0}, {1.0, 1.0}, {1.0, -1.0}}) {
      double v[3];
      v[f % 3] = f < 3 ? -1 : 1;
      v[(f + 1) % 3] = b.first;
      v[(f + 2) % 3] = b.second;
      want.push_back({v[0], v[1], v[2]});
    }
  expectVertices(got, want, "cube at the origin");
  const PF_FloatVector centre{1, -2, 3};
  const std::vector<PF_FloatVector> moved = fedBack([&] { DrawCube(&centre, 1); });
  ASSERT_EQ(moved.size(), 24u);
  EXPECT_NEAR(moved[0].x, 0.5, 1e-5);
  EXPECT_NEAR(moved[0].y, -2.5, 1e-5);
  EXPECT_NEAR(moved[0].z, 2.5, 1e-5);
}

TEST_F(FixedFunction, SquarePerpendicularToItsNormal) {
  const PF_FloatVector origin{0, 0, 0}, up{0, 1, 0}, towards{0, 0, 1}, centre{1, 2, 3};
  // Normal along y: t is x, w = n x t is -z.
  expectVertices(fedBack([&] { DrawDQuad(&origin, &up, 1, 0); }), {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}},
                 "normal y");
  // Normal along z: t is -x and w is -y; a quarter turn makes e1 = w and e2 = -t.
  expectVertices(fedBack([&] { DrawDQuad(&centre, &towards, 2, std::acos(0.0)); }),
                 {{-1, 4, 3}, {-1, 0, 3}, {3, 0, 3}, {3, 4, 3}}, "normal z, quarter turn");
  // Any normal, of any length: a square of side 2 x size about the centre, across the normal.
  const PF_FloatVector slanted{2, 2, 2};
  const std::vector<PF_FloatVector> v = fedBack([&] { DrawDQuad(&centre, &slanted, 1.5, 0.3); });
  ASSERT_EQ(v.size(), 4u);
  PF_FloatVector sum{0, 0, 0};
  for (size_t i = 0; i < 4; ++i) {
    const PF_FloatVector edge = v[(i + 1) % 4] - v[i];
    EXPECT_NEAR(edge.norm(), 3.0, 1e-4) << i;
    EXPECT_NEAR(edge * slanted, 0.0, 1e-4) << i;
    sum += v[i];
  }
  EXPECT_NEAR(sum.x / 4, 1, 1e-5);
  EXPECT_NEAR(sum.y / 4, 2, 1e-5);
  EXPECT_NEAR(sum.z / 4, 3, 1e-5);
  // A zero normal still gives a finite square.
  for (const PF_FloatVector& p : fedBack([&] { DrawDQuad(&centre, &origin, 1, 0); }))
    EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
}

}  // namespace
