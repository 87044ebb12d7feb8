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
//   compiler_sweep --glsl PATH                                   a kernel or graph file translated likewise
//   compiler_sweep --file PATH... [--stack 512K] [--seconds S]   kernel or graph files, one measurement each
//   compiler_sweep --check PATH...                               what the shader check finds in kernel or graph files
//   compiler_sweep --fit [DIMENSION...]                          the budget's amounts, from the dimensions spending it
//   compiler_sweep --combine COUNT [--seed S] [--csv FILE] [--folder DIR]
//                                                                combinations within the budget, measured
//
// The search writes every measurement to the CSV file (compiler_sweep.csv by default) as it is made, and the table
// of findings to standard output and to the table file (compiler_sweep.md by default).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BaselineStages.h"
#include "BenchFiles.h"
#include "CheckedText.h"
#include "ChildWatch.h"
#include "CombinationSweep.h"
#include "CompileChild.h"
#include "ShaderLimits.h"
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
               "       compiler_sweep --glsl DIMENSION N\n"
               "       compiler_sweep --glsl PATH\n"
               "       compiler_sweep --file PATH... [--stack 256K|512K|1M|8M] [--seconds S]\n"
               "       compiler_sweep --check PATH...\n"
               "       compiler_sweep --fit [DIMENSION...]\n"
               "       compiler_sweep --combine COUNT [--seed S] [--csv FILE] [--folder DIR]\n";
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

void print(const std::string& what, size_t stack, const Measurement& m) {
  std::printf("%s stack=%s\noutcome: %s\nphase: %s\n", what.c_str(), stackName(stack).c_str(), m.outcome.c_str(),
              m.phase.c_str());
  std::printf("compile %.4f s, link %.4f s, draw %.4f s, total %.4f s\npeak +%.1f MB\n", m.compileSeconds,
              m.linkSeconds, m.drawSeconds, m.seconds, m.megabytes);
  if (!m.error.empty()) std::printf("error: %s\n", m.error.c_str());
  std::fflush(stdout);
}

int runOne(const std::string& name, long n, size_t stack) {
  print(name + " N=" + std::to_string(n), stack, measureInChild(name, n, stack));
  return 0;
}

// Each file measured in a child of its own, one after another.
int runFiles(const std::vector<std::string>& args) {
  size_t stack = kDefaultStack;
  double seconds = kChildSeconds;
  std::vector<std::string> paths;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--stack" && i + 1 < args.size())
      stack = parseStack(args[++i]);
    else if (args[i] == "--seconds" && i + 1 < args.size())
      seconds = std::atof(args[++i].c_str());
    else
      paths.push_back(args[i]);
  }
  if (paths.empty() || !stack || !(seconds > 0)) return usage();
  for (const std::string& path : paths) print(path, stack, measureFileInChild(path, stack, seconds));
  return 0;
}

// The check as the plug-in runs it on each file; the status is 1 when a file could not be read.
int checkFiles(const std::vector<std::string>& args) {
  int status = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string text;
    if (!readText(args[i], text)) {
      std::printf("%s: cannot be read\n", args[i].c_str());
      status = 1;
      continue;
    }
    const CheckedText c = checkText(text, isGraphFile(args[i]));
    std::string verdict = "kept";
    if (!c.translated) verdict = "nothing translated";
    if (c.refusedNode >= 0)
      verdict = "refused (node " + std::to_string(c.refusedNode) + ", line " + std::to_string(c.finding.line) +
                " of its shader, " + (c.finding.function.empty() ? "-" : c.finding.function) +
                "): " + describeShaderLimit(c.finding);
    std::printf("%s: %s; %s\n", args[i].c_str(), verdict.c_str(), describeCost(c).c_str());
  }
  return status;
}

// The dimensions that spend the budget, each with the count it grows.
struct Spender {
  const char* dimension;
  int64_t ShaderCounts::*count;
  const char* counted;
};
const Spender kSpenders[] = {
    {"texture-samples", &ShaderCounts::samples, "texture reads"},
    {"statements", &ShaderCounts::tokens, "tokens"},
    {"matrix-products", &ShaderCounts::work, "work"},
    {"vector-sines", &ShaderCounts::work, "work"},
    {"if-sequence", &ShaderCounts::branches, "ifs and loops"},
    {"ifs-then-statements", &ShaderCounts::branches, "ifs and loops"},
    {"local-array", &ShaderCounts::arrayComponents, "array components"},
    {"many-arrays", &ShaderCounts::arrayComponents, "array components"},
    {"uniforms", &ShaderCounts::uniformComponents, "uniform components"},
    {"matrix-uniforms", &ShaderCounts::uniformComponents, "uniform components"},
};

// For each dimension that spends the budget: where the driver passes kBudgetSeconds of processor time, and where
// kBudgetMegabytes, and what the check counts at each. From these, the amount of each count that spends the
// budget's time and its memory alone: the tokens' from the statements, which count nothing else; every other count's
// from what is left once its dimension's tokens are paid for. A count that several dimensions grow takes the
// smallest.
int fit(const std::vector<std::string>& args) {
  std::vector<const Spender*> spenders;
  for (const Spender& s : kSpenders)
    if (args.size() == 1 || std::find(args.begin() + 1, args.end(), s.dimension) != args.end()) spenders.push_back(&s);
  struct Found {
    BudgetFit fit;
    ShaderCounts atSeconds, atMegabytes;
  };
  std::vector<Found> found(spenders.size());
  std::mutex output;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < spenders.size();) {
      const Spender& s = *spenders[i];
      const SweepDimension& d = *findDimension(s.dimension);
      Found& f = found[i];
      f.fit = fitBudget([&](long q, size_t stack) {
        const Measurement m = measureInChild(s.dimension, q, stack, 4 * kBudgetSeconds);
        std::lock_guard<std::mutex> lock(output);
        std::cerr << csvRow(s.dimension, q, stack, m);
        return m;
      });
      auto counted = [&](double quantity) {
        return checkText(d.text(std::max(1L, std::lround(quantity))), d.graph).counts;
      };
      f.atSeconds = counted(f.fit.seconds);
      f.atMegabytes = counted(f.fit.megabytes);
    }
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) workers.emplace_back(work);
  for (std::thread& w : workers) w.join();

  std::printf(
      "Where each dimension takes %.0f s of processor time and where %.0f MB, and what the check counts "
      "there:\n\n| dimension | quantity at %.0f s | its count | tokens | quantity at %.0f MB | its count | tokens | "
      "measured to | notes |\n|---|---:|---:|---:|---:|---:|---:|---:|---|\n",
      kBudgetSeconds, kBudgetMegabytes, kBudgetSeconds, kBudgetMegabytes);
  for (size_t i = 0; i < spenders.size(); ++i) {
    const Found& f = found[i];
    const int64_t ShaderCounts::*count = spenders[i]->count;
    std::printf("| %s | %.0f | %lld %s | %lld | %.0f | %lld | %lld | %ld | %s |\n", spenders[i]->dimension,
                f.fit.seconds, static_cast<long long>(f.atSeconds.*count), spenders[i]->counted,
                static_cast<long long>(f.atSeconds.tokens), f.fit.megabytes,
                static_cast<long long>(f.atMegabytes.*count), static_cast<long long>(f.atMegabytes.tokens),
                f.fit.measuredTo, f.fit.notes.c_str());
  }
  // The amounts, each net of the tokens its dimension counts too; the ifs' as the product of ifs and tokens.
  for (const auto& [name, at] :
       {std::make_pair("kTimeBudget", &Found::atSeconds), std::make_pair("kMemoryBudget", &Found::atMegabytes)}) {
    double tokens = 0;
    for (size_t i = 0; i < spenders.size(); ++i)
      if (spenders[i]->count == &ShaderCounts::tokens) tokens = static_cast<double>((found[i].*at).tokens);
    std::map<std::string, double> amount;
    for (size_t i = 0; i < spenders.size(); ++i) {
      const ShaderCounts& c = found[i].*at;
      int64_t ShaderCounts::*count = spenders[i]->count;
      if (count == &ShaderCounts::tokens) continue;
      // The work counts in the time alone, its share to a power.
      const bool work = count == &ShaderCounts::work;
      if (work && at == &Found::atMegabytes) continue;
      const double left = tokens > 0 ? 1.0 - c.tokens / tokens : 1.0;
      double a = static_cast<double>(c.*count) / (work ? std::pow(left, 1.0 / kShaderWorkPower) : left);
      if (count == &ShaderCounts::branches) a *= static_cast<double>(c.tokens);
      double& kept = amount[spenders[i]->counted];
      if (left > 0 && (kept == 0 || a < kept)) kept = a;
    }
    std::printf("\n%s: tokens %.0f", name, tokens);
    for (const auto& [counted, a] : amount)
      std::printf(", %s%s %.0f", counted.c_str(), counted == "ifs and loops" ? " times tokens" : "", a);
  }
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == kChildOption)
    return compileChildMain(args[1], std::atol(args[2].c_str()), parseStack(args[3]));
  if (args.size() == 3 && args[0] == kFileChildOption) return compileFileChildMain(args[1], parseStack(args[2]));
  if (!args.empty() && args[0] == "--file") return runFiles(args);
  if (args.size() >= 2 && args[0] == "--check") return checkFiles(args);
  if (!args.empty() && args[0] == "--fit") return fit(args);
  if (args.size() >= 2 && args[0] == "--combine") {
    unsigned seed = 1;
    std::string csvPath = "combinations.csv", folder = ".";
    for (size_t i = 2; i + 1 < args.size(); i += 2) {
      if (args[i] == "--seed")
        seed = static_cast<unsigned>(std::atol(args[i + 1].c_str()));
      else if (args[i] == "--csv")
        csvPath = args[i + 1];
      else if (args[i] == "--folder")
        folder = args[i + 1];
      else
        return usage();
    }
    const int count = std::atoi(args[1].c_str());
    return count > 0 ? combinationSweep(count, seed, csvPath, folder) : usage();
  }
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
  if (args.size() == 2 && args[0] == "--glsl") {
    std::string text;
    if (!readText(args[1], text)) return usage();
    for (const Shaders& s : translateAlone(text, isGraphFile(args[1])))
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
