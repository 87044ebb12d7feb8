// The paths of the effect's layer (its masks) as path parameters see them: "PF Path Query Suite" lists them and
// takes an outline out at a time, "PF Path Data Suite" reads it and measures its segments. Outlines and segment
// preparations handed out are counted until they come back.
#include <optional>
#include <string>

#include "PF_EffectSuites.h"
#include "ProjectSuites.h"
#include "SuiteRegistry.h"

namespace tsyhost {

namespace {

// A handed-out record by its handle: null for null; an unknown or given-back handle is recorded as misuse.
template <class T, class H>
T* liveRecord(Project& p, std::deque<T>& records, H h, const std::string& what) {
  // A null handle yields null without recording misuse.
  if (!h) return nullptr;
  // This is a linear search over all records ever handed out. Given-back records are never
  // removed, so a stale handle is told apart from an unknown one.
  for (T& r : records)
    if (reinterpret_cast<H>(&r) == h) {
      if (r.live) return &r;
      p.misuse(what + " used after it was given back");
      return nullptr;
    }
  p.misuse("unknown " + what);
  return nullptr;
}

}  // namespace

PF_PathOutlinePtr Project::newPathOut(Effect& e, PF_PathID id, const OutlineData& outline) {
  // std::deque::push_back keeps the addresses of earlier elements, so every earlier handle, being
  // an element's address, still resolves.
  pathsOut_.push_back(PathOut{&e, id, outline, true});
  return reinterpret_cast<PF_PathOutlinePtr>(&pathsOut_.back());
}

Project::PathOut* Project::pathOut(PF_PathOutlinePtr h) { return liveRecord(*this, pathsOut_, h, "path"); }

// A preparation records the path record and segment index it was made for, so measure and cleanup
// can check that the two match.
PF_PathSegPrepPtr Project::newSegmentPrep(PathOut& path, A_long segment, const CubicArcLength& arc) {
  segmentPreps_.push_back(SegmentPrep{&path, segment, arc, true});
  return reinterpret_cast<PF_PathSegPrepPtr>(&segmentPreps_.back());
}

Project::SegmentPrep* Project::segmentPrep(PF_PathSegPrepPtr h) {
  return liveRecord(*this, segmentPreps_, h, "segment preparation");
}

namespace {

// ---- path query suite

PF_Err NumPaths(PF_ProgPtr ref, A_long* out) {
  TSY_HOST_ENTER("PF_NumPaths");
  Effect* e = P->effectOf(ref);
  if (!e || !out) return PF_Err_BAD_CALLBACK_PARAM;
  *out = static_cast<A_long>(e->layer->masks.size());
  return PF_Err_NONE;
}

PF_Err PathInfo(PF_ProgPtr ref, A_long i, PF_PathID* out) {
  TSY_HOST_ENTER("PF_PathInfo");
  Effect* e = P->effectOf(ref);
  if (!e || !out || i < 0 || i >= static_cast<A_long>(e->layer->masks.size())) return PF_Err_BAD_CALLBACK_PARAM;
  *out = static_cast<PF_PathID>(e->layer->masks[i]->id);
  return PF_Err_NONE;
}

// The unnamed argument after time is not used. time / scale gives seconds, so 60 / 30 takes the
// mask outline at 2.0 s. An id that matches no mask is an error.
PF_Err CheckoutPath(PF_ProgPtr ref, PF_PathID id, A_long time, A_long, A_u_long scale, PF_PathOutlinePtr* out) {
  TSY_HOST_ENTER("PF_CheckoutPath");
  Effect* e = P->effectOf(ref);
  if (!e || !out || scale == 0) return PF_Err_BAD_CALLBACK_PARAM;
  for (Mask* m : e->layer->masks)
    if (static_cast<PF_PathID>(m->id) == id) {
      const double t = static_cast<double>(time) / scale;
      *out = P->newPathOut(*e, id, Project::valueAt(*m->outline, t, false).outline);
      return PF_Err_NONE;
    }
  return PF_Err_BAD_CALLBACK_PARAM;
}

// A path belongs to the effect that took it out; another effect's reference is a misuse.
Project::PathOut* pathOf(Project& p, PF_ProgPtr ref, PF_PathOutlinePtr h) {
  Effect* e = p.effectOf(ref);
  // The path is looked up only when the effect reference resolves, so an unknown effect records no
  // path misuse.
  Project::PathOut* path = e ? p.pathOut(h) : nullptr;
  if (path && path->effect != e) {
    p.misuse("path used through another effect's reference");
    return nullptr;
  }
  return path;
}

// The boolean argument is not used. The id must be the one the outline was taken out under.
PF_Err CheckinPath(PF_ProgPtr ref, PF_PathID id, PF_Boolean, PF_PathOutlinePtr h) {
  TSY_HOST_ENTER("PF_CheckinPath");
  Project::PathOut* path = pathOf(*P, ref, h);
  if (!path) return PF_Err_BAD_CALLBACK_PARAM;
  if (path->id != id) {
    P->misuse("path checked in under another id");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  path->live = false;
  return PF_Err_NONE;
}

const PF_PathQuerySuite1 pathQuerySuite = {NumPaths, PathInfo, CheckoutPath, CheckinPath};

// ---- path data suite

bool hasSegment(const Project::PathOut& p, A_long s) { return s >= 0 && s < p.outline.segments(); }

// Segment s runs from vertex s to vertex s + 1, wrapping to vertex 0 after the last. For example,
// with 3 vertices, segment 2 joins vertices 2 and 0. The inner control points are each vertex plus
// its tangent offset.
Cubic cubicOf(const OutlineData& o, A_long s) {
  const PF_PathVertex& a = o.vertices[s];
  const PF_PathVertex& b = o.vertices[(s + 1) % o.vertices.size()];
  return Cubic{{a.x, a.x + a.tan_out_x, b.x + b.tan_in_x, b.x}, {a.y, a.y + a.tan_out_y, b.y + b.tan_in_y, b.y}};
}

// How finely a segment is measured when no preparation is given.
constexpr A_long kDefaultFrequency = 100;
// The largest frequency PathPrepareSegLength accepts; 1 is the smallest.
constexpr A_long kMaxFrequency = 100000;

// The measurement of segment s: the preparation's when one is given (it must be of that segment of that path),
// else a fresh one; none for a segment the path does not have.
std::optional<CubicArcLength> measure(Project& P, Project::PathOut* p, A_long s, PF_PathSegPrepPtr* prep0) {
  if (!p || !hasSegment(*p, s)) return std::nullopt;
  // A missing or null preparation measures afresh at kDefaultFrequency.
  if (!prep0 || !*prep0) return CubicArcLength(cubicOf(p->outline, s), kDefaultFrequency);
  Project::SegmentPrep* prep = P.segmentPrep(*prep0);
  if (!prep) return std::nullopt;
  if (prep->path != p || prep->segment != s) {
    P.misuse("segment preparation used for another segment");
    return std::nullopt;
  }
  // A copy of the prepared measurement is returned, so evaluating it leaves the stored preparation
  // untouched.
  return prep->arc;
}

PF_Err PathIsOpen(PF_ProgPtr ref, PF_PathOutlinePtr h, PF_Boolean* out) {
  TSY_HOST_ENTER("PF_PathIsOpen");
  Project::PathOut* p = pathOf(*P, ref, h);
  if (!p || !out) return PF_Err_BAD_CALLBACK_PARAM;
  *out = p->outline.open;
  return PF_Err_NONE;
}

PF_Err PathNumSegments(PF_ProgPtr ref, PF_PathOutlinePtr h, A_long* out) {
  TSY_HOST_ENTER("PF_PathNumSegments");
  Project::PathOut* p = pathOf(*P, ref, h);
  if (!p || !out) return PF_Err_BAD_CALLBACK_PARAM;
  *out = p->outline.segments();
  return PF_Err_NONE;
}

// The outline keeps tangents as offsets; the path suites give them as positions.
PF_Err PathVertexInfo(PF_ProgPtr ref, PF_PathOutlinePtr h, A_long i, PF_PathVertex* out) {
  TSY_HOST_ENTER("PF_PathVertexInfo");
  Project::PathOut* p = pathOf(*P, ref, h);
  if (!p || !out || i < 0 || i >= static_cast<A_long>(p->outline.vertices.size())) return PF_Err_BAD_CALLBACK_PARAM;
  // For example, a vertex at x = 10 with tan_in_x = -3 reports its in-tangent at x = 7.
  const PF_PathVertex& v = p->outline.vertices[i];
  *out = PF_PathVertex{v.x, v.y, v.x + v.tan_in_x, v.y + v.tan_in_y, v.x + v.tan_out_x, v.y + v.tan_out_y};
  return PF_Err_NONE;
}

PF_Err PathPrepareSegLength(PF_ProgPtr ref, PF_PathOutlinePtr h, A_long s, A_long frequency, PF_PathSegPrepPtr* out) {
  TSY_HOST_ENTER("PF_PathPrepareSegLength");
  Project::PathOut* p = pathOf(*P, ref, h);
  // The returned handle stays counted until PathCleanupSegLength gives it back.
  if (!p || !out || !hasSegment(*p, s) || frequency < 1 || frequency > kMaxFrequency) return PF_Err_BAD_CALLBACK_PARAM;
  *out = P->newSegmentPrep(*p, s, CubicArcLength(cubicOf(p->outline, s), frequency));
  return PF_Err_NONE;
}

PF_Err PathGetSegLength(PF_ProgPtr ref, PF_PathOutlinePtr h, A_long s, PF_PathSegPrepPtr* prep0, A_FpLong* out) {
  TSY_HOST_ENTER("PF_PathGetSegLength");
  std::optional<CubicArcLength> arc = measure(*P, pathOf(*P, ref, h), s, prep0);
  if (!arc || !out) return PF_Err_BAD_CALLBACK_PARAM;
  *out = arc->length();
  return PF_Err_NONE;
}

PF_Err PathEvalSegLengthDeriv1(PF_ProgPtr ref, PF_PathOutlinePtr h, PF_PathSegPrepPtr* prep0, A_long s, A_FpLong length,
                               A_FpLong* x, A_FpLong* y, A_FpLong* dx, A_FpLong* dy) {
  TSY_HOST_ENTER("PF_PathEvalSegLengthDeriv1");
  std::optional<CubicArcLength> arc = measure(*P, pathOf(*P, ref, h), s, prep0);
  if (!arc || !x || !y || !dx || !dy) return PF_Err_BAD_CALLBACK_PARAM;
  // The point and the derivative are at the given arc length along segment s.
  arc->eval(length, x, y, dx, dy);
  return PF_Err_NONE;
}

PF_Err PathEvalSegLength(PF_ProgPtr ref, PF_PathOutlinePtr h, PF_PathSegPrepPtr* prep0, A_long s, A_FpLong length,
                         A_FpLong* x, A_FpLong* y) {
  TSY_HOST_ENTER("PF_PathEvalSegLength");
  std::optional<CubicArcLength> arc = measure(*P, pathOf(*P, ref, h), s, prep0);
  if (!arc || !x || !y) return PF_Err_BAD_CALLBACK_PARAM;
  // The derivative outputs are required by eval but are thrown away here.
  double dx, dy;
  arc->eval(length, x, y, &dx, &dy);
  return PF_Err_NONE;
}

PF_Err PathCleanupSegLength(PF_ProgPtr ref, PF_PathOutlinePtr h, A_long s, PF_PathSegPrepPtr* prep) {
  TSY_HOST_ENTER("PF_PathCleanupSegLength");
  Project::PathOut* p = pathOf(*P, ref, h);
  if (!p || !prep || !*prep) return PF_Err_BAD_CALLBACK_PARAM;
  Project::SegmentPrep* r = P->segmentPrep(*prep);
  if (!r) return PF_Err_BAD_CALLBACK_PARAM;
  if (r->path != p || r->segment != s) {
    P->misuse("segment preparation cleaned up as another segment's");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  r->live = false;
  *prep = nullptr;
  return PF_Err_NONE;
}

// A positional table: PathEvalSegLength comes before PathEvalSegLengthDeriv1 here, matching the
// suite's layout rather than the order of the definitions above.
const PF_PathDataSuite1 pathDataSuite = {
    PathIsOpen,       PathNumSegments,   PathVertexInfo,          PathPrepareSegLength,
    PathGetSegLength, PathEvalSegLength, PathEvalSegLengthDeriv1, PathCleanupSegLength};

}  // namespace

void registerPathSuites(SuiteRegistry& r) {
  r.add(kPFPathQuerySuite, kPFPathQuerySuiteVersion1, &pathQuerySuite);
  r.add(kPFPathDataSuite, kPFPathDataSuiteVersion1, &pathDataSuite);
}

}  // namespace tsyhost
