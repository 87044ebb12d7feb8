// Effect-side suites reached through the effect's reference: "PF Path Query Suite" version 1 (the paths, that
// is the masks, of the effect's layer, and their outlines taken out at a time), "PF Path Data Suite" version 1
// (what such an outline holds: vertices, segments and their arc length) and "PF Effect UI Suite" version 1 (the
// label of the Options button).
#pragma once
#include "AE_Effect.h"

#define kPFPathQuerySuite "PF Path Query Suite"
#define kPFPathQuerySuiteVersion1 1
#define kPFPathDataSuite "PF Path Data Suite"
#define kPFPathDataSuiteVersion1 1
#define kPFEffectUISuite "PF Effect UI Suite"
#define kPFEffectUISuiteVersion1 1

typedef A_u_long PF_PathID;
enum { PF_PathID_NONE = 0 };

// An outline taken out of the host with PF_CheckoutPath; it stays valid until PF_CheckinPath gives it back.
typedef struct _PF_PathOutline* PF_PathOutlinePtr;
// A segment made ready for arc-length questions; given back with PF_PathCleanupSegLength.
typedef struct _PF_PathSegPrep* PF_PathSegPrepPtr;

struct PF_PathQuerySuite1 {
  PF_Err (*PF_NumPaths)(PF_ProgPtr effect_ref, A_long* num_pathsPL);
  PF_Err (*PF_PathInfo)(PF_ProgPtr effect_ref, A_long indexL, PF_PathID* unique_idP);
  // The outline of the path at a time (in time_scale units of the effect's layer).
  PF_Err (*PF_CheckoutPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, A_long what_time, A_long time_step,
                            A_u_long time_scale, PF_PathOutlinePtr* pathPP);
  PF_Err (*PF_CheckinPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, PF_Boolean changedB, PF_PathOutlinePtr pathP);
};

// Vertices come with their tangents as positions in the layer (PF_PathVertex). Segment s runs from vertex s to vertex s + 1 (for a closed path the last one runs back to vertex 0) as a cubic
// Bezier through the tangent points. Lengths are arc lengths in layer pixels; the frequency of a preparation is how
// finely the host samples the segment to measure it.
struct PF_PathDataSuite1 {
  PF_Err (*PF_PathIsOpen)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, PF_Boolean* openPB);
  PF_Err (*PF_PathNumSegments)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, A_long* num_segmentsPL);
  PF_Err (*PF_PathVertexInfo)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, A_long which_pointL,
                              PF_PathVertex* vertexP);
  PF_Err (*PF_PathPrepareSegLength)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, A_long which_segL,
                                    A_long frequencyL, PF_PathSegPrepPtr* lengthPrepPP);
  // lengthPrepP0 may be null: the host then measures the segment for this one question.
  PF_Err (*PF_PathGetSegLength)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, A_long which_segL,
                                PF_PathSegPrepPtr* lengthPrepP0, A_FpLong* lengthPF);
  // The point at an arc length along the segment (clamped to the segment).
  PF_Err (*PF_PathEvalSegLength)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, PF_PathSegPrepPtr* lengthPrepPP0,
                                 A_long which_segL, A_FpLong lengthF, A_FpLong* xPF, A_FpLong* yPF);
  // The same with the first derivative with respect to arc length there: the unit tangent in the direction of travel.
  PF_Err (*PF_PathEvalSegLengthDeriv1)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP,
                                       PF_PathSegPrepPtr* lengthPrepPP0, A_long which_segL, A_FpLong lengthF,
                                       A_FpLong* xPF, A_FpLong* yPF, A_FpLong* deriv1xPF, A_FpLong* deriv1yPF);
  PF_Err (*PF_PathCleanupSegLength)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, A_long which_segL,
                                    PF_PathSegPrepPtr* lengthPrepPP);
};

struct PF_EffectUISuite1 {
  PF_Err (*PF_SetOptionsButtonName)(PF_ProgPtr effect_ref, const A_char* nameZ);
};
