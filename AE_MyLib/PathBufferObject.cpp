#include "PathBufferObject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Truncated toward zero; coordinates beyond the integer range stop at its ends and NaN counts as 0.
A_long toInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<A_long>(v);
}

}  // namespace

PathBufferObject::PathBufferObject(PF_InData* in, int index)
    : err(0),
      in_data(in),
      time(0),
      param(),
      outline(nullptr),
      segments(0),
      lengths(in),
      pathLength(0),
      querySuite(*in->pica_basicP),
      dataSuite(*in->pica_basicP),
      frequency(100),
      bound(),
      paramOut(false),
      isPath(false) {
  err = in->inter.checkout_param(in->effect_ref, index, 0, in->time_step, in->time_scale, &param);
  paramOut = err == 0;
  // A refused checkout keeps its own code: whether the parameter is a path is not known.
  if (err) return;
  if (param.param_type != PF_Param_PATH || param.u.path_d.path_id == 0) {
    err = PF_Err_UNRECOGNIZED_PARAM_TYPE;
    return;
  }
  if (!querySuite.suite()) {
    err = querySuite.missingError();
    return;
  }
  if (!dataSuite.suite()) {
    err = dataSuite.missingError();
    return;
  }
  isPath = true;
  // Measured even when the current time is the time held (0), so the lengths are never left unmeasured.
  measure(in->current_time);
}

PathBufferObject::~PathBufferObject() {
  lengths.alloc(0);
  if (outline) querySuite.suite()->PF_CheckinPath(in_data->effect_ref, param.u.path_d.path_id, false, outline);
  if (paramOut) in_data->inter.checkin_param(in_data->effect_ref, &param);
}

PF_PathID PathBufferObject::getPathID() const {
  return (err || param.param_type != PF_Param_PATH) ? 0 : param.u.path_d.path_id;
}

PF_PathVertex PathBufferObject::vertexInfo(A_long i) {
  PF_PathVertex v{};
  err |= dataSuite.suite()->PF_PathVertexInfo(in_data->effect_ref, outline, i, &v);
  return v;
}

PF_PathVertex PathBufferObject::getVertex(int i) {
  if (!isPath || i < 0 || i >= segments) return PF_PathVertex{};
  return vertexInfo(i);
}

void PathBufferObject::include(const PF_PathVertex& v) {
  bound.left = std::min(bound.left, toInt(std::min({v.x, v.tan_in_x, v.tan_out_x})));
  bound.right = std::max(bound.right, toInt(std::max({v.x, v.tan_in_x, v.tan_out_x})));
  bound.top = std::min(bound.top, toInt(std::min({v.y, v.tan_in_y, v.tan_out_y})));
  bound.bottom = std::max(bound.bottom, toInt(std::max({v.y, v.tan_in_y, v.tan_out_y})));
}

void PathBufferObject::measure(A_long t) {
  const PF_PathQuerySuite1& query = *querySuite.suite();
  const PF_PathDataSuite1& data = *dataSuite.suite();
  PF_ProgPtr ref = in_data->effect_ref;
  const PF_PathID id = param.u.path_d.path_id;
  time = t;
  if (outline) err |= query.PF_CheckinPath(ref, id, false, outline);
  outline = nullptr;
  err |= query.PF_CheckoutPath(ref, id, t, in_data->time_step, in_data->time_scale, &outline);
  A_long n = 0;
  PF_Boolean open = false;
  if (outline) {
    err |= data.PF_PathNumSegments(ref, outline, &n);
    err |= data.PF_PathIsOpen(ref, outline, &open);
  }
  // A lengths array that cannot hold every segment would be written past its end: such a path is measured as
  // having none.
  const A_Err grown = lengths.alloc(std::max<A_long>(n, 0));
  err |= grown;
  segments = grown ? 0 : std::max<A_long>(n, 0);

  pathLength = 0;
  bound = PF_Rect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  include(getVertex(0));
  for (A_long s = 0; s < segments; ++s) {
    PF_PathSegPrepPtr prep = nullptr;
    double length = 0;
    err |= data.PF_PathPrepareSegLength(ref, outline, s, frequency, &prep);
    err |= data.PF_PathGetSegLength(ref, outline, s, &prep, &length);
    if (prep) err |= data.PF_PathCleanupSegLength(ref, outline, s, &prep);
    *lengths.GetP(s) = length;
    pathLength += length;
    // The vertex that ends the segment: the next one, which for the last segment of an open path is its final
    // vertex and for a closed path vertex 0, already in the box.
    if (s + 1 < segments || open) include(vertexInfo(s + 1));
  }
}

A_Err PathBufferObject::setPathAtTime(int t) {
  if (t == time || !isPath) return err;
  measure(t);
  return err;
}

A_Err PathBufferObject::evaluate(double s, double* x, double* y, double* dx, double* dy) {
  if (err || !(s >= 0) || s > pathLength || segments <= 0) return err;
  A_long seg = -1;
  double before = 0;
  for (A_long i = 0; i < segments && seg < 0; ++i) {
    if (before + *lengths.GetP(i) > s)
      seg = i;
    else
      before += *lengths.GetP(i);
  }
  // s at the very end lies on the last segment.
  if (seg < 0) {
    seg = segments - 1;
    before -= *lengths.GetP(seg);
  }
  const PF_PathDataSuite1& data = *dataSuite.suite();
  PF_ProgPtr ref = in_data->effect_ref;
  PF_PathSegPrepPtr prep = nullptr;
  double px = 0, py = 0, pdx = 0, pdy = 0;
  A_Err e = data.PF_PathPrepareSegLength(ref, outline, seg, frequency, &prep);
  if (!e && dx)
    e = data.PF_PathEvalSegLengthDeriv1(ref, outline, &prep, seg, s - before, &px, &py, &pdx, &pdy);
  else if (!e)
    e = data.PF_PathEvalSegLength(ref, outline, &prep, seg, s - before, &px, &py);
  if (prep) e |= data.PF_PathCleanupSegLength(ref, outline, seg, &prep);
  if (e) return e;
  *x = px;
  *y = py;
  if (dx) {
    *dx = pdx;
    *dy = pdy;
  }
  return err;
}

A_Err PathBufferObject::pathEval(double s, double* x, double* y) { return evaluate(s, x, y, nullptr, nullptr); }

A_Err PathBufferObject::pathEval(double s, double* x, double* y, double* dx, double* dy) {
  return evaluate(s, x, y, dx, dy);
}

A_Err PathBufferObject::pathEvalAtTime(int t, double s, double* x, double* y) {
  return pathEvalAtTime(t, s, x, y, nullptr, nullptr);
}

// Measuring keeps its failures in err; an evaluation's is only returned, so that one failed evaluation does not
// silence every later one.
A_Err PathBufferObject::pathEvalAtTime(int t, double s, double* x, double* y, double* dx, double* dy) {
  setPathAtTime(t);
  return evaluate(s, x, y, dx, dy);
}
