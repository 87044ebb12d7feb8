/*
 * Turns the host's 3-D scene into fixed-function OpenGL state: projection matrices from cameras,
 * one light at a time, and quad vertices. Every camera function calls startProjection, multiplies
 * a window (glFrustum or glOrtho) and then the camera's view onto the projection matrix. Size and
 * pixel aspect come either from the plain Camera and Composition records or from host wrappers
 * opened through in_data's basic suite. Each window passes the positive y bound as bottom and the
 * negative one as top, e.g. bottom H/(2z) and top −H/(2z).
 */
#include "AEGL_FixedFunction.h"

#include <cmath>

#include "AEO_Item.h"
#include "PixelConversion.h"
#include "VectorMath.h"

namespace {

// Near and far planes shared by every camera window here except SetAccCamera's far plane.
constexpr double kNear = 1.0;
constexpr double kFar = 32768.0;

// A host ratio as a double, e.g. 10/11 gives about 0.909; a zero denominator gives infinity or
// NaN, which goes on into the window.
double ratio(A_Ratio const& r) { return double(r.num) / double(r.den); }

void startProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
}

void lookAt(PF_FloatVector const& eye, PF_FloatVector const& centre, PF_FloatVector const& up) {
  gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
}

// The view of a camera whose transform is m: its y and z axes turned round to OpenGL's (y up, looking along -z),
// then inverted.
void multiplyInverseView(A_Matrix4 m) {
  // Rows 1 and 2 hold the camera's y and z axes; negating them turns y up and makes the camera
  // look down −z, before inverting to world-to-eye.
  for (int row = 1; row <= 2; ++row)
    for (double& e : m.mat[row]) e = -e;
  const A_Matrix4 view = inverse(&m);
  // A_Matrix4 keeps translation in row 3, so its row-major memory is already the column-major
  // order glMultMatrixd reads.
  glMultMatrixd(&view.mat[0][0]);
}

// The same view built directly as the transpose of the turned axes, exact when they are orthonormal.
void multiplyTransposedView(A_Matrix4 const& m) {
  const double sign[3] = {1.0, -1.0, -1.0};
  double v[4][4] = {};
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k) v[c][k] = sign[k] * m.mat[k][c];
  for (int i = 0; i < 3; ++i)
    v[3][i] = -(v[0][i] * m.mat[3][0] + v[1][i] * m.mat[3][1] + v[2][i] * m.mat[3][2]);
  v[3][3] = 1.0;
  glMultMatrixd(&v[0][0]);
}

void setLight4(GLenum light, GLenum name, float a, float b, float c, float d) {
  const GLfloat values[4] = {a, b, c, d};
  glLightfv(light, name, values);
}

// A host colour (alpha first) as OpenGL's red, green, blue, alpha.
void setLightColour(GLenum light, GLenum name, PF_PixelFloat const& c) {
  setLight4(light, name, c.red, c.green, c.blue, c.alpha);
}

void setLight3(GLenum light, GLenum name, PF_FloatVector const& v) {
  const GLfloat values[3] = {float(v.x), float(v.y), float(v.z)};
  glLightfv(light, name, values);
}

void vertex(PF_FloatVector const& p) {
  const GLdouble xyz[3] = {p.x, p.y, p.z};
  glVertex3dv(xyz);
}

}  // namespace

void SetGLCamera(Camera const* cam, Composition const* comp) {
  const double W = comp->width, H = comp->height, r = ratio(comp->pixelAspect), z = cam->zoom;
  startProjection();
  // The window at the near plane (1) is W·r/z wide, so at distance z it spans the composition: W =
  // 1920, r = 1, z = 2666.7 give a half-width of 0.36 at the near plane and 960 at z.
  glFrustum(-W * r / (2 * z), W * r / (2 * z), H / (2 * z), -H / (2 * z), kNear, kFar);
  const PF_FloatVector eye = cam->layer.position();
  // The eye looks along the layer's z axis; up is its negated y axis because composition y points
  // down.
  lookAt(eye, eye + cam->layer.direction(2), -cam->layer.direction(1));
}

void setDefaultCameraToGL(PF_InData* in_data, AEO::Composition const& comp) {
  double W, H, r;
  {
    AEO::Item item(*in_data->pica_basicP, comp.GetItem());
    W = item.width;
    H = item.height;
    r = ratio(item.GetPixelAspectRatio());
  }
  const double d = comp.GetDefaultCameraDistanceToImagePlane();
  startProjection();
  glFrustum(-W * r / (2 * d), W * r / (2 * d), H / (2 * d), H / (-2 * d), kNear, kFar);
  // The default camera sits d in front of the composition's centre: W = 1920, H = 1080 put the eye
  // at (960, 540, −d) looking toward +z, with the same W·r/d window as the zoom case.
  gluLookAt(W * 0.5, H * 0.5, -d, W * 0.5, H * 0.5, 1 - d, 0, -1, 0);
}

void setActiveCameraToGL(PF_InData* in_data, AEO::Composition const& comp, AEO::CameraLayer const& camera,
                         A_Time const* time) {
  AEO::Item item(*in_data->pica_basicP, comp.GetItem());
  const A_long W = item.width;
  const double H = item.height;
  const A_Ratio pixelAspect = item.GetPixelAspectRatio();
  const double r = ratio(pixelAspect);
  const double z = camera.GetStreamValue(AEGP_LayerStream_ZOOM, AEGP_LTimeMode_CompTime, time, 0, nullptr).one_d;
  A_Matrix4 m = camera.GetToWorldXform(time);
  ModifyAspectedCoordinate(pixelAspect, W, &m);
  startProjection();
  switch (camera.GetCameraType()) {
    case AEGP_CameraType_PERSPECTIVE:
      glFrustum(-W * r / (2 * z), W * r / (2 * z), H / (2 * z), H / (-2 * z), kNear, kFar);
      // A parented camera's view is a full inverse; an unparented one uses the transpose, which
      // matches only while its axes are orthonormal.
      if (camera.GetParent())
        multiplyInverseView(m);
      else
        multiplyTransposedView(m);
      break;
    case AEGP_CameraType_ORTHOGRAPHIC:
      // The orthographic window is the composition size itself, with no zoom, still with the y
      // bounds swapped.
      glOrtho(-W * r * 0.5, W * r * 0.5, H * 0.5, H * (-0.5), kNear, kFar);
      multiplyInverseView(m);
      break;
    default:
      break;
  }
}

void setCameraToGL(PF_InData* in_data, AEO::Composition const& comp, AEO::Interface const& effect,
                   A_Time const* time) {
  AEO::Layer layer(*in_data->pica_basicP, effect.GetEffectCamera(time));
  // A null handle means the effect has no camera, so the composition's default camera is used.
  if (layer.GetHandle())
    setActiveCameraToGL(in_data, comp, AEO::CameraLayer(*in_data->pica_basicP, layer.GetHandle()), time);
  else
    setDefaultCameraToGL(in_data, comp);
}

void SetAccCamera(Camera const* cam, Composition const* comp, double dx, double dy) {
  const double W = comp->width, H = comp->height, r = ratio(comp->pixelAspect), z = cam->zoom;
  startProjection();
  // Each edge moves by −dx·r/z (or −dy/z) at the near plane, that is by −dx·r at the zoom
  // distance, while the eye moves by dx along the camera's x axis and by dy along its up
  // direction.
  glFrustum((-W * 0.5 - dx) * r / z, (W * 0.5 - dx) * r / z, (H * 0.5 - dy) / z, (-H * 0.5 - dy) / z, kNear,
            32767.0);
  const PF_FloatVector eye = cam->layer.position() + dx * cam->layer.direction(0) - dy * cam->layer.direction(1);
  lookAt(eye, eye + cam->layer.direction(2), -cam->layer.direction(1));
}

void SetGLLight(GLenum light, Light const* record) {
  // Disabled first, so a null record leaves the light off and a set one is enabled only at the
  // end.
  glDisable(light);
  if (!record) {
    for (GLenum name : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION}) setLight4(light, name, 0, 0, 0, 0);
    setLight3(light, GL_SPOT_DIRECTION, PF_FloatVector{0, 0, 0});
    for (GLenum name : {GL_SPOT_EXPONENT, GL_SPOT_CUTOFF, GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION,
                        GL_QUADRATIC_ATTENUATION})
      glLightf(light, name, 0.0f);
    return;
  }
  const PF_FloatVector position = record->layer.position(), axis = record->layer.direction(2);
  // w = 1 makes a positional light at the layer's position, transformed by the model-view matrix
  // current now.
  setLight4(light, GL_POSITION, float(position.x), float(position.y), float(position.z), 1.0f);
  if (record->lightType == AEGP_LightType_PARALLEL) {
    // A parallel light replaces that with w = 0, a direction towards the light, the opposite of
    // the axis it shines along.
    setLight4(light, GL_POSITION, float(-axis.x), float(-axis.y), float(-axis.z), 0.0f);
    setLight3(light, GL_SPOT_DIRECTION, axis);
  }

  const PF_PixelFloat colour{record->color[0], record->color[1], record->color[2], record->color[3]};
  // Intensity is a percentage: 100 gives the colour as it is, 50 halves every channel including
  // alpha.
  const PF_PixelFloat c = (record->intensity / 100.0) * colour, black{0, 0, 0, 0};
  // An ambient light only feeds GL_AMBIENT; every other type only feeds diffuse and specular.
  const bool ambient = record->lightType == AEGP_LightType_AMBIENT;
  setLightColour(light, GL_AMBIENT, ambient ? c : black);
  setLightColour(light, GL_DIFFUSE, ambient ? black : c);
  setLightColour(light, GL_SPECULAR, ambient ? black : c);

  if (record->lightType == AEGP_LightType_SPOT) {
    PF_FloatVector direction = axis;
    setLight3(light, GL_SPOT_DIRECTION, direction.normalize());
    // OpenGL's cutoff is a half-angle, so a 90-degree cone gives 45.
    glLightf(light, GL_SPOT_CUTOFF, float(record->coneAngle) * 0.5f);
    // Feather 0 to 100 maps onto exponents 0 to 128, OpenGL's upper limit; feather 50 gives 64.
    glLightf(light, GL_SPOT_EXPONENT, float(record->coneFeather) * 128.0f / 100.0f);
  } else {
    // Cutoff 180 is OpenGL's value for a light that is not a spot; with constant attenuation 1
    // below, there is no falloff with distance.
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    glLightf(light, GL_SPOT_EXPONENT, 0.0f);
  }
  glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
  glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
  glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
  glEnable(light);
}

void DrawCube(PF_FloatVector const* centre, double size) {
  const double corners[4][2] = {{-0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}, {0.5, -0.5}};
  for (int f = 0; f < 6; ++f) {
    // Face f's normal axis is f % 3 and its other two axes follow cyclically: f = 1 gives normal y
    // with corners spread over z and x, on the y = −1/2 side since f < 3.
    const int n = f % 3, u = (f + 1) % 3, v = (f + 2) % 3;
    for (const auto& b : corners) {
      double offset[3];
      offset[n] = f < 3 ? -0.5 : 0.5;
      offset[u] = b[0];
      offset[v] = b[1];
      vertex(*centre + size * PF_FloatVector{offset[0], offset[1], offset[2]});
    }
  }
}

void DrawDQuad(PF_FloatVector const* centre, PF_FloatVector const* normal, double size, double angle) {
  const PF_FloatVector& n = *normal;
  // t = n × (0, 1, 0), perpendicular to both; when n lies on the y axis that product is zero and
  // the x axis stands in.
  PF_FloatVector t{-n.z, 0.0, n.x};
  if (n.z == 0 && n.x == 0) t = PF_FloatVector{1.0, 0.0, 0.0};
  t.normalize();
  PF_FloatVector w = Cross(&n, &t);
  // w is zero only for a zero normal; y then stands in so the square still has two axes.
  if (w * w == 0) w.y = 1.0;
  w.normalize();
  // e1 and e2 are t and w turned by angle in their plane; angle 0 leaves them as t and w.
  const PF_FloatVector e1 = std::cos(angle) * t + std::sin(angle) * w;
  const PF_FloatVector e2 = std::cos(angle) * w - std::sin(angle) * t;
  const PF_FloatVector a = size * e1, b = size * e2;
  // Corners go round the square as ±a ±b, so each side is 2·size.
  vertex(*centre - a - b);
  vertex(*centre + a - b);
  vertex(*centre + a + b);
  vertex(*centre - a + b);
}
