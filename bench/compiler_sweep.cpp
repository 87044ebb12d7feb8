// The compiler sweep: for each dimension a kernel can grow along, how far it can grow before Mesa's shader compiler
// (through llvmpipe's code generation at the first draw) takes more than a second, more than 256 MB, crashes on
// the stacks a host may give its render threads, or refuses it. The limits of the checker that keeps such kernels
// from the driver are chosen from these numbers. Every measurement runs in a child process.
//
//   compiler_sweep [--csv FILE] [--table FILE] [DIMENSION...]  search every dimension, or those named
//   compiler_sweep --run DIMENSION N [--stack 512K]             one measurement, printed
//   compiler_sweep --list                                        the dimensions
//   compiler_sweep --text DIMENSION N                            the file a dimension makes for N
//   compiler_sweep --glsl DIMENSION N                            that file translated as the plug-in does
//
// The search writes every measurement to the CSV file (compiler_sweep.csv by default) as it is made, and the table
// of findings to standard output and to the table file (compiler_sweep.md by default).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BaselineStages.h"
#include "ChildWatch.h"
#include "CompileChild.h"
#include "SweepKernels.h"
#include "SweepSearch.h"

namespace {

using namespace bench;
using testkit::findDimension;
using testkit::SweepDimension;
using testkit::sweepDimensions;

// The machine is shared: no more children than this at once.
constexpr int kWorkers = 4;

int usage() {
  std::cerr << "usage: compiler_sweep [--csv FILE] [--table FILE] [DIMENSION...]\n"
               "       compiler_sweep --run DIMENSION N [--stack 256K|512K|1M|8M]\n"
               "       compiler_sweep --list\n"
               "       compiler_sweep --text DIMENSION N\n"
               "       compiler_sweep --glsl DIMENSION N\n";
  return 2;
}

// "512K", "1M" or a count of bytes; 0 when it is none of these.
size_t parseStack(const std::string& text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  const std::string unit = end;
  if (unit.empty()) return value;
  if (unit == "K" || unit == "KiB") return value << 10;
  if (unit == "M" || unit == "MiB") return value << 20;
  return 0;
}

long parseN(const std::string& text) {
  const long n = std::atol(text.c_str());
  return n >= 1 && n <= kLargestN ? n : 0;
}

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string csvRow(const std::string& dimension, long n, size_t stack, const Measurement& m) {
  char figures[128];
  std::snprintf(figures, sizeof figures, "%.4f,%.4f,%.4f,%.4f,%.1f", m.compileSeconds, m.linkSeconds, m.drawSeconds,
                m.seconds, m.megabytes);
  return dimension + "," + std::to_string(n) + "," + std::to_string(stack >> 10) + "," + m.outcome + "," + m.phase +
         "," + figures + "," + csvField(m.error) + "\n";
}

std::string tableCell(const std::string& text) {
  std::string cell;
  for (char c : text) cell += c == '|' ? std::string("\\|") : std::string(1, c);
  return cell;
}

std::string table(const std::vector<DimensionFindings>& all, double minutes) {
  std::ostringstream t;
  t << "| dimension | growth stopped at | > 1 s | > 256 MB |";
  for (size_t stack : kStackSizes) t << " crash " << stackName(stack) << " |";
  t << " refused | where the cost goes | minutes | notes |\n|---|---|---|---|";
  for (size_t i = 0; i < std::size(kStackSizes); ++i) t << "---|";
  t << "---|---|---|---|\n";
  for (const DimensionFindings& f : all) {
    t << "| " << f.name << " | " << tableCell(f.grownTo) << " | " << f.slow << " | " << f.big << " |";
    for (const std::string& c : f.crash) t << " " << c << " |";
    char spent[16];
    std::snprintf(spent, sizeof spent, "%.1f", f.minutes);
    t << " " << f.refused << " | " << tableCell(f.where) << " | " << spent << " | " << tableCell(f.notes) << " |\n";
  }
  t << "\nEach figure is the smallest quantity found (to about 5% for time and memory, exactly for crashes and "
       "refusals) on the default 8 MiB stack, the crash columns on a thread of that stack. \"beyond N\": no crash up "
       "to N, the largest quantity that passed time, memory and the "
       "compiler (past it one of them already fails the kernel); \"-\": that threshold was not reached before the "
       "growth stopped; \"?\": not measured (the dimension "
       "ran out of time). \"where the cost goes\" is the measurement at the first point past 1 s (else past 256 MB, "
       "else where the growth stopped).\n\nMesa's refusals:\n\n";
  for (const DimensionFindings& f : all)
    if (!f.refusal.empty()) t << "- " << f.name << " at " << f.refused << ": `" << f.refusal << "`\n";
  char total[64];
  std::snprintf(total, sizeof total, "\nThe sweep took %.1f minutes.\n", minutes);
  t << total;
  return t.str();
}

int sweep(const std::vector<std::string>& names, const std::string& csvPath, const std::string& tablePath) {
  const auto start = std::chrono::steady_clock::now();
  std::ofstream csv(csvPath);
  csv << "dimension,n,stack_kib,outcome,phase,compile_s,link_s,draw_s,seconds,mb,error\n" << std::flush;
  std::mutex output;
  std::vector<DimensionFindings> findings(names.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < names.size();) {
      const std::string& name = names[i];
      findings[i] = searchDimension(name, [&](long n, size_t stack) {
        const Measurement m = measureInChild(name, n, stack);
        std::lock_guard<std::mutex> lock(output);
        const std::string row = csvRow(name, n, stack, m);
        csv << row << std::flush;
        std::cerr << row;
        return m;
      });
    }
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) workers.emplace_back(work);
  for (std::thread& w : workers) w.join();
  const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60;
  const std::string text = table(findings, minutes);
  std::cout << text;
  std::ofstream(tablePath) << text;
  return 0;
}

int runOne(const std::string& name, long n, size_t stack) {
  const Measurement m = measureInChild(name, n, stack);
  std::printf("%s N=%ld stack=%s\noutcome: %s\nphase: %s\n", name.c_str(), n, stackName(stack).c_str(),
              m.outcome.c_str(), m.phase.c_str());
  std::printf("compile %.4f s, link %.4f s, draw %.4f s, total %.4f s\npeak +%.1f MB\n", m.compileSeconds,
              m.linkSeconds, m.drawSeconds, m.seconds, m.megabytes);
  if (!m.error.empty()) std::printf("error: %s\n", m.error.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == kChildOption)
    return compileChildMain(args[1], std::atol(args[2].c_str()), parseStack(args[3]));
  if (args.size() == 1 && args[0] == "--list") {
    for (const SweepDimension& d : sweepDimensions()) std::cout << d.name << "\n";
    return 0;
  }
  if (args.size() == 3 && args[0] == "--text") {
    const SweepDimension* d = findDimension(args[1]);
    if (!d || !parseN(args[2])) return usage();
    std::cout << d->text(parseN(args[2]));
    return 0;
  }
  if (args.size() == 3 && args[0] == "--glsl") {
    const SweepDimension* d = findDimension(args[1]);
    if (!d || !parseN(args[2])) return usage();
    for (const Shaders& s : translateAlone(d->text(parseN(args[2])), d->graph))
      std::cout << "// vertex\n" << s.vertex << "// fragment\n" << s.fragment;
    return 0;
  }
  if (!args.empty() && args[0] == "--run") {
    size_t stack = kDefaultStack;
    if (args.size() == 5 && args[3] == "--stack") stack = parseStack(args[4]);
    if ((args.size() != 3 && args.size() != 5) || !findDimension(args[1]) || !parseN(args[2]) || !stack) return usage();
    return runOne(args[1], parseN(args[2]), stack);
  }
  std::string csvPath = "compiler_sweep.csv", tablePath = "compiler_sweep.md";
  std::vector<std::string> names;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--csv" || args[i] == "--table") && i + 1 < args.size()) {
      (args[i] == "--csv" ? csvPath : tablePath) = args[i + 1];
      ++i;
    } else if (findDimension(args[i])) {
      names.push_back(args[i]);
    } else {
      std::cerr << "no dimension " << args[i] << "\n";
      return usage();
    }
  }
  if (names.empty())
    for (const SweepDimension& d : sweepDimensions()) names.push_back(d.name);
  return sweep(names, csvPath, tablePath);
}
