/*
 * Measures distance along one cubic Bezier segment and finds the point at a given distance. The
 * constructor splits the parameter range 0 to 1 into equal steps and stores the running arc length
 * at each step's end. Each step is integrated with five-point Gauss-Legendre quadrature of the
 * speed. eval inverts those totals: it finds the step that holds the distance by binary search,
 * then runs Newton iterations on the same quadrature, kept inside that step's parameter bracket by
 * bisection. Finally it returns the point and a unit tangent, with fallbacks where the speed
 * vanishes.
 */
#include "CubicArcLength.h"

#include <algorithm>
#include <cmath>

namespace tsyhost {
namespace {

// Five-point Gauss-Legendre nodes and weights on [-1, 1].
const double kNodes[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
const double kWeights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                            0.2369268850561891};

double bezier(const double p[4], double t) {
  const double u = 1 - t;
  // Bernstein form of one coordinate. The weights u³, 3u²t, 3ut² and t³ sum to 1, so t = 0 gives
  // p[0] and t = 1 gives p[3].
  return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
}

double derivative(const double p[4], double t) {
  const double u = 1 - t;
  // The first derivative is three times a quadratic Bezier of the control-point differences.
  // speed() takes its x and y components to the hypotenuse.
  return 3 * (u * u * (p[1] - p[0]) + 2 * u * t * (p[2] - p[1]) + t * t * (p[3] - p[2]));
}

double second(const double p[4], double t) {
  // The second derivative is linear in t. It is used only for the tangent fallback in eval.
  return 6 * ((1 - t) * (p[2] - 2 * p[1] + p[0]) + t * (p[3] - 2 * p[2] + p[1]));
}

}  // namespace

CubicArcLength::CubicArcLength(const Cubic& c, int steps) : c_(c) {
  // A step count below 1 becomes 1, so cumulative_ always has at least two entries and length() is
  // defined. With steps = 4, the entries hold the lengths up to t = 0, 0.25, 0.5, 0.75 and 1.
  steps = std::max(1, steps);
  cumulative_.assign(static_cast<size_t>(steps) + 1, 0.0);
  for (int i = 0; i < steps; ++i)
    cumulative_[i + 1] =
        cumulative_[i] + lengthBetween(static_cast<double>(i) / steps, static_cast<double>(i + 1) / steps);
}

double CubicArcLength::speed(double t) const { return std::hypot(derivative(c_.x, t), derivative(c_.y, t)); }

double CubicArcLength::lengthBetween(double t0, double t1) const {
  // Maps the nodes from [-1, 1] onto [t0, t1], and the final product by half scales the weights to
  // match. For t0 = 0.25 and t1 = 0.5: half = 0.125 and mid = 0.375, so the middle node samples
  // the speed at t = 0.375.
  const double half = 0.5 * (t1 - t0), mid = 0.5 * (t1 + t0);
  double sum = 0;
  for (int k = 0; k < 5; ++k) sum += kWeights[k] * speed(mid + half * kNodes[k]);
  return sum * half;
}

void CubicArcLength::eval(double s, double* x, double* y, double* dx, double* dy) const {
  s = std::min(std::max(s, 0.0), length());
  const int steps = static_cast<int>(cumulative_.size()) - 1;
  // The first step that ends at or beyond s.
  const auto end = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), s);
  // Index minus one gives the step, clamped for the case where the search runs off the end. With
  // cumulative {0, 2, 5, 9} and s = 3, the search stops at 5 (index 2), so step = 1, base = 2 and
  // span = 3.
  const int step = std::min(static_cast<int>(end - cumulative_.begin()) - 1, steps - 1);
  double lo = static_cast<double>(step) / steps, hi = static_cast<double>(step + 1) / steps;
  const double base = cumulative_[step], span = cumulative_[step + 1] - base;
  // The first guess interpolates linearly inside the step. A step of zero length (a stationary
  // curve) keeps lo and skips the iteration.
  double t = span > 0 ? lo + (hi - lo) * (s - base) / span : lo;
  for (int k = 0; k < 50 && span > 0; ++k) {
    // f is the signed distance error at t. It is measured from the step's start, so each iteration
    // costs one quadrature over part of a single step.
    const double f = base + lengthBetween(static_cast<double>(step) / steps, t) - s;
    if (std::fabs(f) <= 1e-13 * (1 + length())) break;
    (f > 0 ? hi : lo) = t;
    const double v = speed(t);
    const double next = v > 0 ? t - f / v : lo;
    // A Newton step is accepted only strictly inside the bracket. Otherwise, or when the speed is
    // zero, the bracket is bisected, so each iteration at least narrows it.
    t = (next > lo && next < hi) ? next : 0.5 * (lo + hi);
  }
  *x = bezier(c_.x, t);
  *y = bezier(c_.y, t);
  double tx = derivative(c_.x, t), ty = derivative(c_.y, t);
  // Where the speed vanishes (a tangent of length zero at an end) the curve leaves the start along the second
  // derivative and reaches the end against it; a segment without either runs along its chord.
  if (std::hypot(tx, ty) <= 1e-12 * (1 + length())) {
    // t < 0.5 is treated as the start end, where the curve runs along the second derivative.
    // Nearer the end it arrives against it, so the sign flips.
    const double sign = t < 0.5 ? 1.0 : -1.0;
    tx = sign * second(c_.x, t);
    ty = sign * second(c_.y, t);
  }
  if (std::hypot(tx, ty) <= 1e-12 * (1 + length())) {
    // The chord fallback. If the endpoints also coincide, n stays 0 and the tangent is (0, 0).
    tx = c_.x[3] - c_.x[0];
    ty = c_.y[3] - c_.y[0];
  }
  const double n = std::hypot(tx, ty);
  *dx = n > 0 ? tx / n : 0.0;
  *dy = n > 0 ? ty / n : 0.0;
}

}  // namespace tsyhost
