// The fixed-function OpenGL pipeline set up from the host's 3-D scene: a camera matching the composition's (from
// the plain scene records or from the host wrappers), a jittered camera for accumulation-buffer rendering, one
// light from a light record, and the vertices of a cube and of an oriented square.
//
// Everything works in whatever context is current and never changes which one is. The cameras select the
// projection matrix, load the identity and multiply both the projection and the view onto it: the matrix mode is
// left at GL_PROJECTION and the model-view matrix is not touched. Composition space has y down and a camera looks
// along its +z axis, so the windows put the composition's top row at the bottom of the frame buffer: frame-buffer
// row y is composition row y. Host errors stay in the wrappers and their neutral answers go into the windows as
// they are (a zoom or distance of 0 gives infinite windows).
#pragma once
#include "AEO_Composition.h"
#include "AEO_Interface.h"
#include "AEO_Layer.h"
#include "AE_Effect.h"
#include "GLHeaders.h"
#include "SceneRecords.h"

// Perspective camera of the records: the composition's size and pixel aspect, the camera's transform and zoom.
void SetGLCamera(Camera const* cam, Composition const* comp);
// The host's default camera of the composition.
void setDefaultCameraToGL(PF_InData* in_data, AEO::Composition const& comp);
// The camera layer at a composition time: perspective or orthographic by its type; any other type leaves the
// identity.
void setActiveCameraToGL(PF_InData* in_data, AEO::Composition const& comp, AEO::CameraLayer const& camera,
                         A_Time const* time);
// The effect's active camera at a composition time, or the default camera when there is none.
void setCameraToGL(PF_InData* in_data, AEO::Composition const& comp, AEO::Interface const& effect,
                   A_Time const* time);
// SetGLCamera with the eye moved by (dx, dy) in the camera's plane and the window moved back, so the plane at the
// zoom distance stays in place; the far plane is 32767.
void SetAccCamera(Camera const* cam, Composition const* comp, double dx, double dy);

// Sets one light from a light record in the model-view space current now, and enables it; null clears the light to
// black and leaves it disabled.
void SetGLLight(GLenum light, Light const* record);

// Vertices only, for the caller's glBegin(GL_QUADS) ... glEnd: the 24 corners of an axis-aligned cube of edge
// `size`, faces in the order x = -1/2, y = -1/2, z = -1/2, x = +1/2, y = +1/2, z = +1/2; and the 4 corners of a
// square of side 2 * size through the centre, perpendicular to the normal and turned by `angle` radians about it.
void DrawCube(PF_FloatVector const* centre, double size);
void DrawDQuad(PF_FloatVector const* centre, PF_FloatVector const* normal, double size, double angle);
