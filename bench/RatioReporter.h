// The console table, then for every benchmark named "plugin/X" that has a twin "baseline/X" the ratio of their
// median times (or of their single times when the run has no repetitions).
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
      double& slot = times_[name.substr(slash + 1)][name.substr(0, slash)];
      if (median || slot == 0) slot = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    bool heading = false;
    for (const auto& [what, t] : times_) {
      auto p = t.find("plugin"), b = t.find("baseline");
      if (p == t.end() || b == t.end() || b->second <= 0) continue;
      if (!heading) std::printf("\n%-28s %12s %12s %8s\n", "", "plugin", "baseline", "ratio");
      heading = true;
      std::printf("%-28s %12.3f %12.3f %8.2f\n", what.c_str(), p->second, b->second, p->second / b->second);
    }
  }
  // Some benchmark stopped with an error (a render refused, pixels that differ).
  bool failed() const { return failed_; }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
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
