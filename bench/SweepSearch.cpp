#include "SweepSearch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
using Predicate = bool (*)(const Measurement&);

bool crashed(const Measurement& m) { return m.outcome.compare(0, 6, "crash:") == 0; }
bool refused(const Measurement& m) { return m.outcome == "compile-error" || m.outcome == "link-error"; }
// A crash or a kill for memory says nothing of the time the work would have taken.
bool slow(const Measurement& m) {
  return m.outcome == "timeout" || (!crashed(m) && m.outcome != "memory" && m.seconds > kSlowSeconds);
}
bool big(const Measurement& m) { return m.outcome == "memory" || m.megabytes > kBigMegabytes; }
bool stopsGrowth(const Measurement& m) { return m.outcome != "ok" || slow(m) || big(m); }

// Where the cost of a measurement went: the three steps' seconds, or what ended it in which step.
std::string where(const Measurement& m) {
  if (m.outcome != "ok" && !refused(m)) return m.outcome + " in " + m.phase;
  char text[96];
  std::snprintf(text, sizeof text, "compile %.2f + link %.2f + draw %.2f s, %.0f MB", m.compileSeconds, m.linkSeconds,
                m.drawSeconds, m.megabytes);
  return text;
}

// Why a measurement stopped the growth.
std::string why(const Measurement& m) {
  char text[32];
  if (m.outcome != "ok") return m.outcome;
  std::snprintf(text, sizeof text, slow(m) ? "%.2f s" : "%.0f MB", slow(m) ? m.seconds : m.megabytes);
  return text;
}

struct OutOfTime {};

class Search {
 public:
  explicit Search(const Measure& measure) : measure_(measure), start_(Clock::now()) {}

  double minutes() const { return std::chrono::duration<double>(Clock::now() - start_).count() / 60; }

  const Measurement& at(long n, size_t stack) {
    const auto key = std::make_pair(n, stack);
    auto found = runs_.find(key);
    if (found != runs_.end()) return found->second;
    if (minutes() > kDimensionMinutes) throw OutOfTime{};
    return runs_[key] = measure_(n, stack);
  }

  // The largest quantity run on this stack where `holds` is false, below `hi`; 0 when there is none.
  long lastWithout(long hi, size_t stack, Predicate holds) const {
    long last = 0;
    for (const auto& run : runs_)
      if (run.first.second == stack && run.first.first < hi && !holds(run.second))
        last = std::max(last, run.first.first);
    return last;
  }

  // The smallest quantity up to `hi` (where `holds` is true) at which `holds` is true, assuming it stays true
  // above that: to about 5% for time and memory, which vary from run to run anyway, exactly for what the driver
  // decides the same way every time (a crash, a refusal). The search starts above the largest quantity already
  // run on this stack where it was false.
  long firstAt(long hi, size_t stack, Predicate holds) {
    const bool exact = holds == crashed || holds == refused;
    long lo = lastWithout(hi, stack, holds);
    while (hi - lo > 1 && (exact || hi - lo > hi / 20)) {
      // Halfway on a logarithmic scale while the range spans orders of magnitude, then halfway.
      const long floor = std::max(lo, 1L);
      long mid = hi > 4 * floor ? std::lround(std::sqrt(double(floor) * double(hi))) : lo + (hi - lo) / 2;
      mid = std::min(std::max(mid, lo + 1), hi - 1);
      if (holds(at(mid, stack)))
        hi = mid;
      else
        lo = mid;
    }
    return hi;
  }

 private:
  const Measure& measure_;
  Clock::time_point start_;
  std::map<std::pair<long, size_t>, Measurement> runs_;
};

}  // namespace

DimensionFindings searchDimension(const std::string& name, const Measure& measure) {
  DimensionFindings f;
  f.name = name;
  for (std::string* text : {&f.grownTo, &f.slow, &f.big, &f.refused, &f.where}) *text = "?";
  for (std::string& text : f.crash) text = "?";
  Search search(measure);
  try {
    long hi = 1;
    while (!stopsGrowth(search.at(hi, kDefaultStack)) && hi < kLargestN) hi = std::min(2 * hi, kLargestN);
    const Measurement& stop = search.at(hi, kDefaultStack);
    if (!stopsGrowth(stop)) {
      f.grownTo = std::to_string(hi) + ": " + where(stop);
      f.slow = f.big = f.refused = "none";
      for (std::string& text : f.crash) text = "none";
      f.notes = "nothing happened up to the largest quantity tried";
      f.minutes = search.minutes();
      return f;
    }
    f.grownTo = std::to_string(hi) + ": " + why(stop);
    if (hi == 1) {
      // Every kernel of a dimension must compile and render at its smallest quantity: its generator is wrong.
      f.where = where(stop) + (stop.error.empty() ? "" : ": " + stop.error);
      f.notes = "fails at the smallest quantity";
      f.minutes = search.minutes();
      return f;
    }
    const long slowAt = slow(stop) ? search.firstAt(hi, kDefaultStack, slow) : 0;
    f.slow = slowAt ? std::to_string(slowAt) : "-";
    const long bigAt = big(stop) ? search.firstAt(hi, kDefaultStack, big) : 0;
    f.big = bigAt ? std::to_string(bigAt) : "-";
    const long refusedAt = refused(stop) ? search.firstAt(hi, kDefaultStack, refused) : 0;
    f.refused = refusedAt ? std::to_string(refusedAt) : "-";
    if (refusedAt) f.refusal = search.at(refusedAt, kDefaultStack).error;
    f.where = where(search.at(slowAt ? slowAt : bigAt ? bigAt : hi, kDefaultStack));

    // Where time, memory or a refusal already fails a kernel, a crash is no longer what limits it (and a refusal
    // can come before a crash would): a crash is looked for up to the largest quantity that passed all of them,
    // unless the growth stopped at a crash. A smaller stack crashes no later than a larger one, so each bounds the
    // next.
    long upper = crashed(stop) ? hi : search.lastWithout(hi, kDefaultStack, stopsGrowth);
    for (size_t i = std::size(kStackSizes); i-- > 0;) {
      if (!crashed(search.at(upper, kStackSizes[i]))) {
        f.crash[i] = "beyond " + std::to_string(upper);
        continue;
      }
      upper = search.firstAt(upper, kStackSizes[i], crashed);
      f.crash[i] = std::to_string(upper);
    }
  } catch (const OutOfTime&) {
    f.notes = "gave up after " + std::to_string(static_cast<int>(kDimensionMinutes)) + " minutes";
  }
  f.minutes = search.minutes();
  return f;
}

BudgetFit fitBudget(const Measure& measure) {
  std::vector<std::pair<long, Measurement>> ladder;
  BudgetFit fit;
  for (long n = 1; n <= kLargestN; n = std::max(n + 1, std::lround(n * 1.41))) {
    const Measurement m = measure(n, kDefaultStack);
    if (m.outcome != "ok") {
      fit.notes = m.outcome + " at " + std::to_string(n);
      break;
    }
    ladder.push_back({n, m});
    if (m.seconds > 2 * kBudgetSeconds || m.megabytes > 2 * kBudgetMegabytes) break;
  }
  if (ladder.empty()) return fit;
  fit.measuredTo = ladder.back().first;
  auto crossing = [&](double Measurement::*of, double budget) {
    for (size_t i = 0; i < ladder.size(); ++i) {
      const double y = ladder[i].second.*of;
      if (y <= budget) continue;
      if (i == 0) return static_cast<double>(ladder[0].first);
      const double x0 = ladder[i - 1].first, y0 = ladder[i - 1].second.*of, x1 = ladder[i].first;
      return x0 + (x1 - x0) * (budget - y0) / (y - y0);
    }
    const std::pair<long, Measurement>& last = ladder.back();
    return last.second.*of > 0 ? last.first * budget / (last.second.*of) : static_cast<double>(kLargestN);
  };
  fit.seconds = crossing(&Measurement::seconds, kBudgetSeconds);
  fit.megabytes = crossing(&Measurement::megabytes, kBudgetMegabytes);
  return fit;
}

}  // namespace bench
