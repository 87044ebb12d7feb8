/*
 * Fills in the record methods and the geometry declared with them. A Layer reads rows of its
 * layer-to-world matrix, and the camera helpers build on the position and rotation it gives.
 * CameraToCompXY divides by depth and shifts to the composition centre. CalcRef turns a light's
 * percent values into a factor that is weakened by the cone and by distance, and that comes out as
 * the dot product of the light direction with the normal.
 */
#include "SceneRecords.h"

#include <cmath>

#include "AEGP_CameraLightSuites.h"

PF_FloatVector Layer::position() const { return direction(3); }

PF_FloatVector Layer::direction(int i) const { return PF_FloatVector{matrix.mat[i][0], matrix.mat[i][1], matrix.mat[i][2]}; }

PF_FloatMatrix Layer::rotation() const {
  PF_FloatMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.mat[i][j] = matrix.mat[i][j];
  return r;
}

void ModifyAspectedCoordinate(A_Ratio const& pixelAspect, int width, A_Matrix4* m) {
  const double r = static_cast<double>(pixelAspect.num) / static_cast<double>(pixelAspect.den);
  for (int i = 0; i < 3; ++i) m->mat[i][0] *= r;
  // Only column 0 changes, so y and z stay as they are; for example, width 100, aspect 9/10 and x
  // 60 give 50 + 0.9 × 10 = 59.
  m->mat[3][0] = width * 0.5 + r * (m->mat[3][0] - width * 0.5);
}

A_Err CameraToCompXY(Composition const* comp, Camera const* cam, PF_FloatVector const* p, double* x, double* y) {
  // The zero test keeps the division from running on z 0; for example, zoom 100, p (10, 0, 50) and
  // width 200 give x = 100 × 10 / 50 + 100 = 120.
  if (p->z == 0) {
    *x = *y = 0;
  } else {
    *x = cam->zoom * p->x / p->z + comp->width * 0.5;
    *y = cam->zoom * p->y / p->z + comp->height * 0.5;
  }
  return A_Err_NONE;
}

PF_FloatMatrix WorldToCameraMat(Camera const* cam, PF_FloatMatrix const* m) {
  const PF_FloatMatrix r = cam->layer.rotation();
  return *m * InvertRotationScalingMatrix(&r);
}

PF_FloatVector WorldToCameraVec(Camera const* cam, PF_FloatVector const* v) { return cam->layer.rotation() * *v; }

PF_FloatVector WorldToCamera(Camera const* cam, PF_FloatVector const* p) {
  return cam->layer.rotation() * (*p - cam->layer.position());
}

A_Err CalcRef(Light const* light, PF_FloatVector const* p, PF_FloatVector const* n, int falloff, double unit,
              double* intensity, PF_FloatVector* reflection) {
  // Percent to fraction: an intensity of 100 gives 1.
  double I = light->intensity / 100.0;
  if (light->lightType == AEGP_LightType_AMBIENT) {
    *intensity = I;
    *reflection = PF_FloatVector{0, 0, 0};
    return A_Err_NONE;
  }
  PF_FloatVector d = light->layer.direction(2);  // a parallel light shines along its axis, as long as it is
  if (light->lightType != AEGP_LightType_PARALLEL) {
    const PF_FloatVector v = *p - light->layer.position();
    const double len = v.norm();
    d = PF_FloatVector{v.x / len, v.y / len, v.z / len};
    if (light->lightType == AEGP_LightType_SPOT) {
      // f runs from 0 at the cone's half-angle to 1 where the feather ends; for example, angle 90
      // gives cosHalf ≈ 0.707, feather 50 gives a divisor ≈ 0.146, and c 0.8 gives f ≈ 0.63.
      const double c = light->layer.direction(2) * d;
      const double cosHalf = std::cos(light->coneAngle * 0.017453292519943295 * 0.5);
      double f = (c - cosHalf) / ((light->coneFeather / 100.0) * (1.0 - cosHalf));
      // Not-a-number (on the cone's edge without feather) is kept.
      if (f > 1) f = 1;
      else if (f < 0) f = 0;
      I *= f;
    }
    if (falloff == 1) {
      const double dist = len / unit;
      I /= dist * dist;
    }
  }
  *intensity = (I * d) * *n;
  *reflection = d - (2 * (d * *n)) * *n;
  return A_Err_NONE;
}
