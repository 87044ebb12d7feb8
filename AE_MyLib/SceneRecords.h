// The 3-D scene around an effect as plain records (a layer's transform, a camera, a light, a composition) and the
// geometry that works on them: world to camera, camera to composition pixels, pixel-aspect correction and the
// light falling on a surface point. The records hold no host handles; the readers in SceneReaders.h fill them.
//
// Transforms are the host's: row vectors, rows 0 to 2 the layer's x, y and z axes in world space, row 3 its
// position. The host's composition space has y down and a camera looks along its +z axis.
#pragma once
#include "A.h"
#include "VectorMath.h"

struct Layer {
  A_Matrix4 matrix;  // layer to world

  PF_FloatVector position() const;  // row 3
  PF_FloatVector direction(int i) const;  // row i
  PF_FloatMatrix rotation() const;  // the upper-left 3x3
};

struct Camera {
  Layer layer;
  double zoom;  // the default camera's is the composition's default camera distance
  bool depthOfField;
  double focusDistance;
  double aperture;
  double blurLevel;
  A_long filmSizeUnits;
  double filmSize;
};

struct Light {
  Layer layer;  // row 2 is the light's axis
  A_long lightType;  // AEGP_LightType: 0 parallel, 1 spot, 2 point, 3 ambient
  double intensity;  // percent
  float color[4];  // alpha, red, green, blue
  double coneAngle;  // degrees, the full cone
  double coneFeather;  // percent
  double shadowDarkness;
  double shadowDiffusion;
};

struct Composition {
  A_long width;
  A_long height;
  double cameraDistance;  // from the host's default camera to the image plane
  A_Ratio pixelAspect;
};

// Stretches x about the composition's horizontal centre by the pixel aspect, so a transform made in square
// composition pixels lands on the composition's own pixels.
void ModifyAspectedCoordinate(A_Ratio const& pixelAspect, int width, A_Matrix4* m);

// A point in camera space projected to composition pixels; a point in the camera's plane (z 0) gives (0, 0).
// Always 0.
A_Err CameraToCompXY(Composition const* comp, Camera const* cam, PF_FloatVector const* p, double* x, double* y);

// R is the camera's rotation (upper-left 3x3) and the camera position its row 3.
PF_FloatMatrix WorldToCameraMat(Camera const* cam, PF_FloatMatrix const* m);  // m x R^-1, R orthogonal by rows
PF_FloatVector WorldToCameraVec(Camera const* cam, PF_FloatVector const* v);  // R x v
PF_FloatVector WorldToCamera(Camera const* cam, PF_FloatVector const* p);  // R x (p - position)

// The light's intensity falling on a surface point with normal n (1 for 100 percent, the cone's feather and with
// falloff 1 the square of the distance in `unit`s taken in), and the light's direction mirrored about n. An
// ambient light gives its intensity and a zero reflection. Always 0.
A_Err CalcRef(Light const* light, PF_FloatVector const* p, PF_FloatVector const* n, int falloff, double unit,
              double* intensity, PF_FloatVector* reflection);
