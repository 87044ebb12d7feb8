#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PathBufferObject.h"
#include "ProjectFixture.h"

namespace {

const double kNothing = -12345.0;  // what the caller's variables hold when an evaluation writes nothing

// An effect with a path parameter (1) and a slider (2) on the fixture's layer; the call data names it.
class PathBuffers : public ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    std::vector<PF_ParamDef> defs{def(PF_Param_LAYER, ""), def(PF_Param_PATH, "path"), def(PF_Param_SLIDER, "n")};
    pathEffect = &project().applyEffect(*layer, project().installEffect("Paths", "TSY_Paths", defs));
    in_data.effect_ref = tsyhost::Project::effectRef(*pathEffect);
  }

  // A mask on the layer with this outline (tangents as offsets), chosen by the path parameter.
  tsyhost::Mask& choose(bool open, const std::vector<PF_PathVertex>& vertices) {
    tsyhost::Mask& m = project().addMask(*layer);
    m.outline->value.outline = tsyhost::OutlineData{open, vertices};
    pathEffect->params[1]->value.num[0] = m.id;
    return m;
  }
  static PF_PathVertex corner(double x, double y) { return PF_PathVertex{x, y, 0, 0, 0, 0}; }
  // A straight open path from (x0, y0) to (x1, y1), keyed on the mask's outline at a time in seconds.
  static void keyLine(tsyhost::Mask& m, double seconds, double x0, double y0, double x1, double y1) {
    tsyhost::Value v;
    v.outline = tsyhost::OutlineData{true, {corner(x0, y0), corner(x1, y1)}};
    tsyhost::Project::insertKey(*m.outline, seconds, v);
  }
  int pathSuiteAcquisitions() {
    return host.suites().acquired(kPFPathQuerySuite, 1) + host.suites().acquired(kPFPathDataSuite, 1);
  }

  tsyhost::Effect* pathEffect = nullptr;
};

void expectNothingWritten(PathBufferObject& p, double s) {
  double x = kNothing, y = kNothing, dx = kNothing, dy = kNothing;
  p.pathEval(s, &x, &y);
  p.pathEval(s, &x, &y, &dx, &dy);
  EXPECT_EQ(x, kNothing) << s;
  EXPECT_EQ(y, kNothing) << s;
  EXPECT_EQ(dx, kNothing) << s;
  EXPECT_EQ(dy, kNothing) << s;
}

TEST_F(PathBuffers, AStraightSegmentMeasuresExactly) {
  tsyhost::Mask& m = choose(true, {corner(100, 100), corner(130, 140)});
  PathBufferObject p(&in_data, 1);
  ASSERT_EQ(p.err, 0);
  EXPECT_EQ(p.getPathID(), static_cast<PF_PathID>(m.id));
  EXPECT_EQ(p.getNumSegments(), 1);
  EXPECT_NEAR(p.getPathLength(), 50.0, 1e-9);
  double x, y, dx, dy;
  ASSERT_EQ(p.pathEval(25, &x, &y, &dx, &dy), 0);
  EXPECT_NEAR(x, 115, 1e-9);
  EXPECT_NEAR(y, 120, 1e-9);
  EXPECT_NEAR(dx, 0.6, 1e-9);
  EXPECT_NEAR(dy, 0.8, 1e-9);
  ASSERT_EQ(p.pathEval(p.getPathLength(), &x, &y), 0) << "the very end lies on the last segment";
  EXPECT_NEAR(x, 130, 1e-9);
  EXPECT_NEAR(y, 140, 1e-9);
  expectNothingWritten(p, p.getPathLength() + 1e-6);
  expectNothingWritten(p, -1e-6);
  expectNothingWritten(p, std::nan(""));
  EXPECT_EQ(p.err, 0) << "an arc length outside the path is no error";
  // The box of the final vertex, asked of the host by its own index, not folded in as a zero vertex at the origin.
  const PF_Rect b = p.getBound();
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.top, 100);
  EXPECT_EQ(b.right, 130);
  EXPECT_EQ(b.bottom, 140);
  const PF_PathVertex first = p.getVertex(0), past = p.getVertex(1);
  EXPECT_EQ(first.x, 100);
  EXPECT_EQ(first.y, 100);
  EXPECT_EQ(past.x, 0) << "indices stop at the number of segments";
  EXPECT_EQ(p.getVertex(-1).x, 0);
}

// The usual four-cubic circle (control points at 0.5523 of the radius along the tangents) is longer than the true
// circle by 0.014 %: 157.1017 against 157.0796 for a quarter of radius 100. The tolerance is that, rounded up.
TEST_F(PathBuffers, AQuarterCircleOfOneCubicMeasuresWithinItsDeviation) {
  const double r = 100, k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0) * r;
  choose(true, {PF_PathVertex{300, 200, 0, 0, 0, k}, PF_PathVertex{200, 300, k, 0, 0, 0}});
  PathBufferObject p(&in_data, 1);
  ASSERT_EQ(p.err, 0);
  EXPECT_NEAR(p.getPathLength(), M_PI * r / 2, 0.03);
  double x, y, dx, dy;
  // Half way along, by symmetry the cubic is exactly on the circle at 45 degrees, heading at 135 degrees.
  ASSERT_EQ(p.pathEval(p.getPathLength() / 2, &x, &y, &dx, &dy), 0);
  EXPECT_NEAR(x, 200 + r * M_SQRT1_2, 1e-6);
  EXPECT_NEAR(y, 200 + r * M_SQRT1_2, 1e-6);
  EXPECT_NEAR(dx, -M_SQRT1_2, 1e-6);
  EXPECT_NEAR(dy, M_SQRT1_2, 1e-6);
  // The box holds the tangent points too: (300, 255.2) and (255.2, 300).
  const PF_Rect b = p.getBound();
  EXPECT_EQ(b.left, 200);
  EXPECT_EQ(b.top, 200);
  EXPECT_EQ(b.right, 300);
  EXPECT_EQ(b.bottom, 300);
}

TEST_F(PathBuffers, ArcLengthFindsItsSegmentOnAClosedPath) {
  // A closed square of side 10, clockwise from (10, 10); its fourth segment runs back to the first vertex.
  choose(false, {corner(10, 10), corner(20, 10), corner(20, 20), corner(10, 20)});
  PathBufferObject p(&in_data, 1);
  ASSERT_EQ(p.err, 0);
  EXPECT_EQ(p.getNumSegments(), 4);
  EXPECT_NEAR(p.getPathLength(), 40, 1e-9);
  const struct {
    double s, x, y;
  } cases[] = {{0, 10, 10}, {5, 15, 10}, {10, 20, 10}, {15, 20, 15}, {27.5, 12.5, 20}, {39, 10, 11}, {40, 10, 10}};
  for (auto& c : cases) {
    double x = kNothing, y = kNothing;
    ASSERT_EQ(p.pathEval(c.s, &x, &y), 0) << c.s;
    EXPECT_NEAR(x, c.x, 1e-9) << c.s;
    EXPECT_NEAR(y, c.y, 1e-9) << c.s;
  }
  const PF_Rect b = p.getBound();
  EXPECT_EQ(b.left, 10);
  EXPECT_EQ(b.top, 10);
  EXPECT_EQ(b.right, 20);
  EXPECT_EQ(b.bottom, 20);
  EXPECT_EQ(project().calls("PF_PathVertexInfo"), 4) << "vertex 0 for the start, then the end of each open segment";
}

TEST_F(PathBuffers, ASliderIsNoPath) {
  PathBufferObject p(&in_data, 2);
  EXPECT_EQ(p.err, PF_Err_UNRECOGNIZED_PARAM_TYPE);
  EXPECT_EQ(p.getPathID(), 0u);
  EXPECT_EQ(p.getNumSegments(), 0);
  EXPECT_EQ(p.getPathLength(), 0);
  expectNothingWritten(p, 0);
  EXPECT_EQ(p.setPathAtTime(9), PF_Err_UNRECOGNIZED_PARAM_TYPE);
  EXPECT_EQ(pathSuiteAcquisitions(), 0);
  EXPECT_EQ(project().calls("PF_CheckoutPath"), 0);
  EXPECT_EQ(project().liveCheckouts(), 1) << "the parameter stays checked out until the object dies";
}

TEST_F(PathBuffers, APathParameterWithoutAPathIsNoPath) {
  PathBufferObject p(&in_data, 1);  // no mask chosen: path id 0
  EXPECT_EQ(p.err, PF_Err_UNRECOGNIZED_PARAM_TYPE);
  EXPECT_EQ(pathSuiteAcquisitions(), 0);
}

TEST_F(PathBuffers, ThePathIsMeasuredAtTheCurrentTimeAndAgainAtAnother) {
  tsyhost::Mask& m = choose(true, {});
  keyLine(m, 0.0, 0, 0, 10, 0);
  keyLine(m, 1.0, 0, 0, 0, 20);
  {
    PathBufferObject atZero(&in_data, 1);  // current time 0, the time the object starts from
    EXPECT_NEAR(atZero.getPathLength(), 10, 1e-9);
  }
  in_data.current_time = 30;  // one second at 30 per second
  PathBufferObject p(&in_data, 1);
  EXPECT_NEAR(p.getPathLength(), 20, 1e-9);
  const int checkouts = project().calls("PF_CheckoutPath"), total = project().totalCalls();
  EXPECT_EQ(p.setPathAtTime(30), 0);
  EXPECT_EQ(project().totalCalls(), total) << "the time held: no host call";
  EXPECT_EQ(p.setPathAtTime(0), 0);
  EXPECT_NEAR(p.getPathLength(), 10, 1e-9);
  EXPECT_EQ(project().calls("PF_CheckoutPath"), checkouts + 1);
  double x, y, dx, dy;
  EXPECT_EQ(p.pathEvalAtTime(30, 15, &x, &y, &dx, &dy), 0);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 15, 1e-9);
  EXPECT_NEAR(dy, 1, 1e-9);
  EXPECT_EQ(p.pathEvalAtTime(0, 15, &x, &y), 0) << "beyond the path at 0 s: nothing, and no error";
  EXPECT_NEAR(y, 15, 1e-9);
}

// ---- failures: every case ends with the ledgers balanced (the fixture's teardown)

TEST_F(PathBuffers, AMissingSuiteLeavesNoPathTaken) {
  choose(true, {corner(0, 0), corner(3, 4)});
  for (const char* name : {kPFPathQuerySuite, kPFPathDataSuite}) {
    host.suites().withhold(name, 1);
    {
      PathBufferObject p(&in_data, 1);
      EXPECT_EQ(p.err, kSPSuiteNotFoundError) << name;
      EXPECT_EQ(p.getNumSegments(), 0);
      expectNothingWritten(p, 0);
    }
    host.suites().withhold(name, 1, false);
  }
  EXPECT_EQ(project().calls("PF_CheckoutPath"), 0);
}

TEST_F(PathBuffers, ARefusedParameterCheckoutIsKeptAndNotCheckedIn) {
  choose(true, {corner(0, 0), corner(3, 4)});
  project().failCall("checkout_param", PF_Err_OUT_OF_MEMORY);
  PathBufferObject p(&in_data, 1);
  EXPECT_EQ(p.err, PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(pathSuiteAcquisitions(), 0);
}

TEST_F(PathBuffers, AMeasuringCallFailingMidwayIsKeptAndEverythingComesBack) {
  choose(true, {corner(0, 0), corner(10, 0), corner(10, 10), corner(0, 10)});
  // A refused give-back (check-in, clean-up) leaves the host holding what it refused, so only takers fail here.
  const struct {
    const char* fn;
    int nth;  // which of the calls that measuring the path again makes
  } cases[] = {{"PF_CheckoutPath", 1},         {"PF_PathNumSegments", 1},  {"PF_PathIsOpen", 1},
               {"PF_PathPrepareSegLength", 2}, {"PF_PathGetSegLength", 2}, {"PF_PathVertexInfo", 2}};
  for (auto& c : cases) {
    {
      PathBufferObject p(&in_data, 1);
      ASSERT_EQ(p.err, 0) << c.fn;
      project().failCall(c.fn, A_Err_GENERIC, c.nth);
      EXPECT_EQ(p.setPathAtTime(5), A_Err_GENERIC) << c.fn;
      expectNothingWritten(p, 0);
    }
    EXPECT_EQ(project().ledgerReport(), "") << c.fn;
  }
}

TEST_F(PathBuffers, ARefusedLengthsHandleMeasuresNoSegment) {
  choose(true, {corner(0, 0), corner(10, 0), corner(10, 10)});
  host.handles().failNthNew(1);
  PathBufferObject p(&in_data, 1);
  EXPECT_EQ(p.err, PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(p.getNumSegments(), 0) << "no lengths to write the segments into";
  EXPECT_EQ(project().calls("PF_PathPrepareSegLength"), 0);
  expectNothingWritten(p, 0);
}

TEST_F(PathBuffers, AnEvaluationCallFailingIsReturnedButNotKept) {
  choose(true, {corner(0, 0), corner(3, 4)});
  PathBufferObject p(&in_data, 1);
  const struct {
    const char* fn;
    bool derivative;
    bool atTime;  // through pathEvalAtTime at the time held, which measures nothing
  } cases[] = {{"PF_PathPrepareSegLength", true, false},    {"PF_PathEvalSegLengthDeriv1", true, false},
               {"PF_PathEvalSegLength", false, false},      {"PF_PathPrepareSegLength", true, true},
               {"PF_PathEvalSegLengthDeriv1", true, true}, {"PF_PathEvalSegLength", false, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.fn) + (c.atTime ? " at a time" : "") + (c.derivative ? " with derivative" : ""));
    auto eval = [&](double s, double* x) {
      double y = kNothing, dx = kNothing, dy = kNothing;
      if (c.atTime) return c.derivative ? p.pathEvalAtTime(0, s, x, &y, &dx, &dy) : p.pathEvalAtTime(0, s, x, &y);
      return c.derivative ? p.pathEval(s, x, &y, &dx, &dy) : p.pathEval(s, x, &y);
    };
    project().failCall(c.fn, A_Err_GENERIC);
    double x = kNothing;
    EXPECT_EQ(eval(1, &x), A_Err_GENERIC);
    EXPECT_EQ(x, kNothing);
    EXPECT_EQ(p.err, 0);
    EXPECT_EQ(eval(5, &x), 0) << "the next evaluation answers";
    EXPECT_NEAR(x, 3, 1e-9);
  }
}

}  // namespace
