// Arc length along one cubic Bezier segment, as the host's path data suite measures it: the segment's parameter is
// cut into a number of equal steps (the caller's sampling frequency), each measured with five-point
// Gauss-Legendre quadrature of the speed. That is exact for a straight segment and far below a pixel's width for
// curves; a point at an arc length is found inside its step with Newton's method on the same quadrature.
#pragma once
#include <vector>

namespace tsyhost {

struct Cubic {
  double x[4], y[4];  // start, first control point, second control point, end
};

class CubicArcLength {
 public:
  CubicArcLength(const Cubic& c, int steps);

  double length() const { return cumulative_.back(); }
  // The point at arc length s (clamped to 0 to length()) and the unit tangent there, in the direction of travel; a
  // segment that is a single point has the tangent (0, 0).
  void eval(double s, double* x, double* y, double* dx, double* dy) const;

 private:
  double speed(double t) const;
  double lengthBetween(double t0, double t1) const;

  Cubic c_;
  std::vector<double> cumulative_;  // arc length from the start to the end of each step; [0] is 0
};

}  // namespace tsyhost
