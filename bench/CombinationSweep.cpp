#include "CombinationSweep.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "CheckedText.h"
#include "ChildWatch.h"
#include "RepeatedText.h"

namespace bench {

namespace {

constexpr int kWorkers = 4;
constexpr size_t kStack = 512 << 10;
constexpr double kChildLimit = 120;

std::string num(long k) { return std::to_string(k); }

// The parts a construct adds to a kernel: its declarations, its functions and statements of evaluatePixel, where
// `a` is a value the compiler cannot know and `r` what reaches the output. Names end in the construct's tag, a
// number, so that two constructs never share one.
struct Parts {
  std::string globals, functions, body;
};

struct Construct {
  const char* name;
  Parts (*make)(long n, const std::string& tag);
};

const Construct kConstructs[] = {
    {"texture reads",
     [](long n, const std::string& tag) {
       return Parts{"", "", numbered(n, [&](long k) {
                      return "r += sampleLinear(src, outCoord() + float2(" + num(k) + ".5, " + tag + ".5)).r;\n";
                    })};
     }},
    {"statements",
     [](long n, const std::string&) {
       return Parts{"", "", repeated(n, "r = r * 0.5 + a;\n")};
     }},
    {"ifs",
     [](long n, const std::string&) {
       return Parts{"", "", numbered(n, [](long k) { return "if (a > 0." + num(k % 997 + 1) + ") r += 1.0;\n"; })};
     }},
    {"array",
     [](long n, const std::string& tag) {
       const std::string b = "b" + tag;
       return Parts{"", "",
                    "float " + b + "[" + num(n) + "];\n" + b + "[int(a)] = a;\nr += " + b + "[int(a * 2.0)];\n"};
     }},
    {"float uniforms",
     [](long n, const std::string& tag) {
       return Parts{numbered(n, [&](long k) { return "uniform float u" + tag + "_" + num(k) + ";\n"; }), "",
                    numbered(n, [&](long k) { return "r += u" + tag + "_" + num(k) + ";\n"; })};
     }},
    {"matrix uniforms",
     [](long n, const std::string& tag) {
       return Parts{
           numbered(n, [&](long k) { return "uniform float4x4 m" + tag + "_" + num(k) + ";\n"; }), "",
           "float4 v" + tag + " = float4(a);\n" +
               numbered(n, [&](long k) { return "v" + tag + " += m" + tag + "_" + num(k) + " * float4(a);\n"; }) +
               "r += v" + tag + ".x + v" + tag + ".w;\n"};
     }},
    {"unrolled loops of reads",
     [](long n, const std::string& tag) {
       return Parts{"", "", numbered(n, [&](long k) {
                      return "for (int i = 0; i < 32; i++) r += sampleNearest(src, outCoord() + float2(float(i), " +
                             tag + num(k) + ".5)).g;\n";
                    })};
     }},
    // The driver keeps the loop around as a loop; the check counts as many of its turns as the reads the driver
    // could make if it unrolled it.
    {"loops around loops of reads",
     [](long n, const std::string& tag) {
       return Parts{"", "", numbered(n, [&](long k) {
                      return "for (int y = 0; y < 32; y++) for (int x = 0; x < 32; x++) r += sampleNearest(src, "
                             "outCoord() + float2(float(x), float(y) + " + tag + num(k) + ".5)).b;\n";
                    })};
     }},
    // A difference of Gaussians' shape: rows of weighted reads in a loop the driver keeps, whose body the check
    // counts the tokens of once, with statements of their own in each row.
    {"statements in a loop around a loop of weighted reads",
     [](long n, const std::string& tag) {
       auto q = [&](long k) { return "q" + tag + "_" + num(k); };
       return Parts{"", "",
                    numbered(n, [&](long k) { return "float " + q(k) + " = a;\n"; }) +
                        "for (int y = -7; y <= 7; y++) {\nfor (int x = -7; x <= 7; x++) r += exp(-float(x * x + y * "
                        "y) / (a + 1.0)) * sampleNearest(src, outCoord() + float2(float(x), float(y) + " +
                        tag + ".5)).b;\n" +
                        numbered(n, [&](long k) { return q(k) + " = " + q(k) + " * float(y) + a;\n"; }) + "}\n" +
                        numbered(n, [&](long k) { return "r += " + q(k) + ";\n"; })};
     }},
    {"calls of a helper",
     [](long n, const std::string& tag) {
       return Parts{
           "", "float h" + tag + "(float x) {\nfloat y = x;\n" + repeated(20, "y = y * 0.5 + x;\n") + "return y;\n}\n",
           numbered(n, [&](long k) { return "r += h" + tag + "(a + " + num(k) + ".0);\n"; })};
     }},
    // Work a token stands for: products of matrices and sines of vectors, each reading the last.
    {"matrix products",
     [](long n, const std::string& tag) {
       const std::string m = "m" + tag;
       return Parts{"uniform float4x4 p" + tag + ";\n", "",
                    "float4x4 " + m + " = p" + tag + ";\n" + repeated(n, m + " = " + m + " * p" + tag + ";\n") +
                        "r += (" + m + " * float4(a)).y;\n"};
     }},
    {"vector sines",
     [](long n, const std::string& tag) {
       const std::string v = "s" + tag;
       return Parts{"", "",
                    "float4 " + v + " = float4(a) * float4(1.0, 0.5, 0.25, 0.125);\n" +
                        repeated(n, v + " = sin(" + v + ") + float4(a);\n") + "r += " + v + ".x + " + v + ".w;\n"};
     }},
    {"a chain of values",
     [](long n, const std::string& tag) {
       const std::string v = "c" + tag + "_";
       return Parts{
           "", "",
           "float " + v + "0 = a;\n" +
               numbered(n, [&](long k) { return "float " + v + num(k + 1) + " = " + v + num(k) + " * 0.5 + a;\n"; }) +
               "r += " + v + num(n) + ";\n"};
     }},
};

std::string kernelOf(const Parts& p) {
  return "<languageVersion : 1.0;>\nkernel Combination\n<   namespace : \"tessaly.sweep\"; vendor : \"Tessaly\"; "
         "version : 1; >\n{\ninput image4 src;\noutput pixel4 dst;\n" +
         p.globals + p.functions +
         "void evaluatePixel()\n{\nfloat a = sampleNearest(src, outCoord()).r;\nfloat r = 0.0;\n" + p.body +
         "dst = pixel4(r, r, r, 1.0);\n}\n}\n";
}

// A graph of nodes in a row, each running its own kernel.
std::string graphOf(const std::vector<std::string>& kernels) {
  std::string g =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<graph name=\"Combination\" languageVersion=\"1.0\" xmlns=\"http://ns.adobe.com/PixelBenderGraph/1.0\">\n"
      "<metadata name=\"namespace\" value=\"tessaly.sweep\"/>\n<metadata name=\"vendor\" value=\"Tessaly\"/>\n"
      "<metadata name=\"version\" type=\"int\" value=\"1\"/>\n<inputImage type=\"image4\" name=\"source\"/>\n"
      "<outputImage type=\"image4\" name=\"result\"/>\n";
  for (size_t k = 0; k < kernels.size(); ++k) {
    std::string text = kernels[k];
    const size_t at = text.find("kernel Combination");
    text.replace(at, 18, "kernel Combination" + num(static_cast<long>(k)));
    g += "<kernel><![CDATA[\n" + text + "]]></kernel>\n";
  }
  for (size_t k = 0; k < kernels.size(); ++k)
    g += "<node id=\"n" + num(static_cast<long>(k)) + "\" name=\"Combination" + num(static_cast<long>(k)) +
         "\" namespace=\"tessaly.sweep\" vendor=\"Tessaly\" version=\"1\"/>\n";
  g += "<connect fromImage=\"source\" toNode=\"n0\" toInput=\"src\"/>\n";
  for (size_t k = 1; k < kernels.size(); ++k)
    g += "<connect fromNode=\"n" + num(static_cast<long>(k - 1)) + "\" fromOutput=\"dst\" toNode=\"n" +
         num(static_cast<long>(k)) + "\" toInput=\"src\"/>\n";
  return g + "<connect fromNode=\"n" + num(static_cast<long>(kernels.size() - 1)) +
         "\" fromOutput=\"dst\" toImage=\"result\"/>\n</graph>\n";
}

// The larger of its shares of the budget, in millionths.
int64_t share(const CheckedText& c) { return std::max(c.cost.time, c.cost.memory); }

// The size at which a construct alone spends the whole budget, or the most the check lets it have alone.
long wholeBudget(const Construct& c) {
  long lo = 1, hi = 1;
  auto within = [&](long n) {
    const CheckedText checked = checkText(kernelOf(c.make(n, "10")), false);
    return checked.kept && share(checked) <= 1000000;
  };
  while (within(hi) && hi < (1L << 20)) hi *= 2;
  while (hi - lo > 1) {
    const long mid = lo + (hi - lo) / 2;
    (within(mid) ? lo : hi) = mid;
  }
  return lo;
}

struct Sample {
  std::string what;  // the constructs and their sizes
  std::string text;
  bool graph = false;
  CheckedText checked;
};

// Two to five constructs, each with a weight drawn at random.
struct Mix {
  std::vector<size_t> constructs;
  std::vector<double> weights;  // adding up to 1
};

Mix drawMix(std::mt19937& random) {
  Mix m;
  for (size_t i = 0; i < std::size(kConstructs); ++i) m.constructs.push_back(i);
  std::shuffle(m.constructs.begin(), m.constructs.end(), random);
  m.constructs.resize(std::uniform_int_distribution<size_t>(2, 5)(random));
  double sum = 0;
  for (size_t i = 0; i < m.constructs.size(); ++i)
    sum += m.weights.emplace_back(std::exponential_distribution<>(1.0)(random));
  for (double& w : m.weights) w /= sum;
  return m;
}

// A kernel of the mix, each construct at its weight times `scale` of the size at which it alone spends the budget.
std::string kernelOfMix(const Mix& m, const std::vector<long>& whole, double scale, const std::string& tag,
                        std::string& what) {
  Parts parts;
  for (size_t i = 0; i < m.constructs.size(); ++i) {
    const Construct& c = kConstructs[m.constructs[i]];
    const long n = std::max(1L, std::lround(whole[m.constructs[i]] * scale * m.weights[i]));
    const Parts p = c.make(n, tag + num(static_cast<long>(i)));  // the tag: a kernel's number, then the construct's
    parts.globals += p.globals;
    parts.functions += p.functions;
    parts.body += p.body;
    what += (what.empty() ? "" : ", ") + std::string(c.name) + " " + num(n);
  }
  return kernelOf(parts);
}

}  // namespace

int combinationSweep(int count, unsigned seed, const std::string& csvPath, const std::string& folder) {
  std::vector<long> whole;
  for (const Construct& c : kConstructs) whole.push_back(wholeBudget(c));
  std::printf("Alone, each construct spends the budget at:\n");
  for (size_t i = 0; i < whole.size(); ++i) std::printf("- %s: %ld\n", kConstructs[i].name, whole[i]);

  // Each combination grown as far as the check lets it, its constructs in the proportions drawn: one in four is a
  // graph of two to four such kernels in a row, sharing the budget.
  std::mt19937 random(seed);
  std::vector<Sample> samples;
  for (int i = 0; i < count; ++i) {
    Sample s;
    s.graph = i % 4 == 3;
    std::vector<Mix> mixes(s.graph ? std::uniform_int_distribution<size_t>(2, 4)(random) : 1);
    for (Mix& m : mixes) m = drawMix(random);
    auto make = [&](double scale, Sample& into) {
      into.what.clear();
      std::vector<std::string> texts;
      for (size_t k = 0; k < mixes.size(); ++k) {
        std::string what;
        texts.push_back(kernelOfMix(mixes[k], whole, scale / mixes.size(), num(static_cast<long>(k + 1)), what));
        into.what += (mixes.size() > 1 ? "node " + num(static_cast<long>(k)) + ": " : "") + what +
                     (k + 1 < mixes.size() ? "; " : "");
      }
      into.text = s.graph ? graphOf(texts) : texts.front();
      into.checked = checkText(into.text, s.graph);
      return into.checked.kept;
    };
    double lo = 0, hi = 1;
    while (make(hi, s) && hi < 64) hi *= 2;
    for (int step = 0; step < 12; ++step) {
      const double mid = (lo + hi) / 2;
      (make(mid, s) ? lo : hi) = mid;
    }
    make(lo, s);
    samples.push_back(s);
  }

  std::ofstream csv(csvPath);
  csv << "sample,graph,time_share,memory_share,outcome,seconds,mb,what\n";
  std::mutex output;
  std::atomic<size_t> next{0};
  std::vector<Measurement> measured(samples.size());
  auto work = [&] {
    for (size_t i; (i = next++) < samples.size();) {
      const Sample& s = samples[i];
      const std::string path = folder + "/combination-" + num(static_cast<long>(i)) + (s.graph ? ".pbg" : ".pbk");
      std::ofstream(path, std::ios::binary) << s.text;
      measured[i] = measureFileInChild(path, kStack, kChildLimit);
      std::lock_guard<std::mutex> lock(output);
      char row[160];
      std::snprintf(row, sizeof row, "%zu,%d,%.3f,%.3f,%s,%.3f,%.1f,", i, s.graph ? 1 : 0, s.checked.cost.time / 1e6,
                    s.checked.cost.memory / 1e6, measured[i].outcome.c_str(), measured[i].seconds,
                    measured[i].megabytes);
      csv << row << "\"" << s.what << "\"\n" << std::flush;
      std::cerr << row << s.what << "\n";
    }
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) workers.emplace_back(work);
  for (std::thread& w : workers) w.join();

  std::printf(
      "\n| # | constructs and sizes | time share | memory share | outcome | s | MB |\n"
      "|---:|---|---:|---:|---|---:|---:|\n");
  double slowest = 0, largest = 0;
  int failed = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const Measurement& m = measured[i];
    const CheckedText& c = samples[i].checked;
    std::printf("| %zu | %s%s | %.0f%% | %.0f%% | %s | %.2f | %.0f |\n", i, samples[i].graph ? "graph: " : "",
                samples[i].what.c_str(), c.cost.time / 1e4, c.cost.memory / 1e4, c.kept ? m.outcome.c_str() : "refused",
                m.seconds, m.megabytes);
    if (!c.kept) continue;
    if (m.outcome != "ok") ++failed;
    slowest = std::max(slowest, m.seconds);
    largest = std::max(largest, m.megabytes);
  }
  std::printf(
      "\nOf %zu combinations within the budget, the slowest took %.2f s of processor time and the largest "
      "%.0f MB; %d did not come back compiled.\n",
      samples.size(), slowest, largest, failed);
  return failed ? 1 : 0;
}

}  // namespace bench
