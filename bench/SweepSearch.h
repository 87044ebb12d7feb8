// The search along one dimension of the compiler sweep: grow the quantity on the default stack until the driver
// does something a checker must prevent (crashes, runs out of time or memory, refuses, or passes a threshold), then
// bisect for where each of those begins.
#pragma once
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>

#include "CompileChild.h"

namespace bench {

// What the budget of the shader check stands for: a kernel at the budget takes the driver about this much processor
// time (twice what the largest real kernel takes), or this much memory (under 256 MB by what the sweep of
// combinations shows it may take beyond the sum of its parts).
constexpr double kBudgetSeconds = 16;
constexpr double kBudgetMegabytes = 230;

// The thresholds a kernel must stay under, the largest quantity tried, and the time one dimension may take.
constexpr double kSlowSeconds = 1;
constexpr double kBigMegabytes = 256;
constexpr long kLargestN = 10000000;
constexpr double kDimensionMinutes = 20;

// What the search found for one dimension. Each figure is the smallest quantity found (to about 5% for time and
// memory, exactly for crashes and refusals) or a text that says why there is none.
struct DimensionFindings {
  std::string name;
  std::string grownTo;  // where growing stopped, and why
  std::string slow;     // past kSlowSeconds
  std::string big;      // past kBigMegabytes
  std::string crash[std::size(kStackSizes)];
  std::string refused;  // a clean compile or link error
  std::string refusal;  // its text
  std::string where;    // where the cost goes at the first point past a threshold
  std::string notes;    // the bounds the search hit
  double minutes = 0;
};

// One measurement of the dimension at quantity n on a stack of that size.
using Measure = std::function<Measurement(long n, size_t stackBytes)>;

DimensionFindings searchDimension(const std::string& name, const Measure& measure);

// Where a dimension spends the budget's time and where its memory, on the default stack: measured on a ladder of
// quantities (each some 1.4 times the last) until it passes twice either or fails, each point found between the
// two measurements around it, or past the last one in proportion to it.
struct BudgetFit {
  double seconds = 0, megabytes = 0;  // the quantities
  long measuredTo = 0;                // the largest quantity measured
  std::string notes;
};
BudgetFit fitBudget(const Measure& measure);

}  // namespace bench
