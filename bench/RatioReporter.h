// The console table, then for every benchmark named "plugin/X" that has a twin "baseline/X" the ratio of their
// median times (or of their single times when the run has no repetitions), the ratio of the CPU time their
// processes spent (all threads, the driver's among them: what a busy machine disturbs least), and the plug-in's
// MB/frame and page faults per frame; and for every "probe/X" with a twin "noprobe/X" (the plug-in without its
// shader probe) the difference of their times: what the probe costs X.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) failed_ = true;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      const std::string& name = r.run_name.function_name;
      const auto slash = name.find('/');
      if (slash == std::string::npos) continue;
      Figures& slot = figures_[name.substr(slash + 1)][name.substr(0, slash)];
      if (median || slot.time == 0) {
        slot.time = r.GetAdjustedRealTime();
        slot.unit = benchmark::GetTimeUnitString(r.time_unit);
        slot.cpu = r.GetAdjustedCPUTime();
        slot.mbPerFrame = counter(r, "MB/frame");
        slot.faultsPerFrame = counter(r, "faults/frame");
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    bool heading = false;
    for (const auto& [what, t] : figures_) {
      auto p = t.find("plugin"), b = t.find("baseline");
      if (p == t.end() || b == t.end() || b->second.time <= 0) continue;
      if (!heading)
        std::printf("\n%-28s %12s %12s %8s %9s %9s %12s\n", "", "plugin", "baseline", "ratio", "cpu ratio", "MB/frame",
                    "faults/frame");
      heading = true;
      std::printf("%-28s %12.3f %12.3f %8.2f %9.2f %9.2f %12.1f\n", what.c_str(), p->second.time, b->second.time,
                  p->second.time / b->second.time, b->second.cpu > 0 ? p->second.cpu / b->second.cpu : 0,
                  p->second.mbPerFrame, p->second.faultsPerFrame);
    }
    heading = false;
    for (const auto& [what, t] : figures_) {
      auto p = t.find("probe"), n = t.find("noprobe");
      if (p == t.end() || n == t.end()) continue;
      if (!heading) std::printf("\n%-28s %12s %12s %12s\n", "the shader probe's cost", "probe", "without", "cost");
      heading = true;
      std::printf("%-28s %12.1f %12.1f %+12.1f %s\n", what.c_str(), p->second.time, n->second.time,
                  p->second.time - n->second.time, p->second.unit.c_str());
    }
  }
  // Some benchmark stopped with an error (a render refused, pixels that differ).
  bool failed() const { return failed_; }

 private:
  static double counter(const Run& r, const char* name) {
    const auto c = r.counters.find(name);
    return c == r.counters.end() ? 0 : c->second.value;
  }

  struct Figures {
    double time = 0;
    std::string unit;
    double cpu = 0;
    double mbPerFrame = 0;
    double faultsPerFrame = 0;
  };
  // By what is measured ("twirl/1920x1080/8bit"), then by who renders it ("plugin", "baseline", "probe",
  // "noprobe").
  std::map<std::string, std::map<std::string, Figures>> figures_;
  bool failed_ = false;
};

// Runs the benchmarks with medians of five repetitions of at least half a second each unless the command line
// says otherwise; returns the exit status (1 when a benchmark failed).
inline int runWithMedians(int argc, char** argv) {
  std::vector<char*> args{argv[0]};
  char repetitions[] = "--benchmark_repetitions=5";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  char minTime[] = "--benchmark_min_time=0.5";
  args.push_back(repetitions);
  args.push_back(aggregates);
  args.push_back(minTime);
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}

}  // namespace bench
