/*
 * Supplies file paths and text to the benchmarks: it reads files, locates the examples, and writes
 * generated graphs and renamed or altered copies into one temporary folder per process. runFolder
 * creates that folder on its first call through a function-local static, and its destructor
 * removes it at program exit, so every generated path stays valid until then. chainGraphFile
 * reuses a file already written for the same node count. freshCopy and freshShaders number their
 * outputs with process-wide counters, so each call yields a new name.
 */
#include "BenchFiles.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PluginLibrary.h"

namespace bench {

namespace fs = std::filesystem;

namespace {

// The run's folder: made on first use, removed with everything in it when the program ends.
class RunFolder {
 public:
  RunFolder() {
    // The process id in the name keeps two runs at the same time apart.
    path_ = fs::temp_directory_path() / ("tessaly-bench-" + std::to_string(getpid()));
    fs::create_directories(path_);
  }
  ~RunFolder() {
    // The error_code overload keeps a removal failure from throwing out of a destructor at exit.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& runFolder() {
  // Created on the first call and destroyed after main returns, which is when the folder is
  // removed.
  static RunFolder folder;
  return folder.path();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

constexpr char const* kStepKernel = R"(<languageVersion : 1.0;>
kernel Step
<   namespace : "tessaly.bench";
    vendor : "Tessaly";
    version : 1;
>
{
    input image4 src;
    output pixel4 dst;
    parameter float gain < minValue: 0.0; maxValue: 2.0; defaultValue: 1.0; >;

    void evaluatePixel()
    {
        float2 p = outCoord();
        pixel4 a = sampleLinear(src, p + float2(0.5, 0.0));
        pixel4 b = sampleLinear(src, p - float2(0.0, 0.5));
        dst = pixel4(mix(a.rgb, b.bgr, 0.5) * gain, a.a);
    }
}
)";

}  // namespace

std::string readText(const std::string& path) {
  std::string text;
  readText(path, text);
  return text;
}

bool readText(const std::string& path, std::string& text) {
  text.clear();
  std::error_code error;
  // Directories are refused up front; a missing file leaves text empty and makes the result false
  // through is_open.
  if (fs::is_directory(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream whole;
  whole << file.rdbuf();
  text = whole.str();
  return file.is_open() && !file.bad();
}

// The comparison is case-sensitive, so "x.PBG" is not a graph.
bool isGraphFile(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".pbg") == 0; }

std::string exampleFile(const std::string& name) { return (fs::path(TSY_SOURCE_DIR) / "examples" / name).string(); }

std::string chainGraphFile(int nodes) {
  const fs::path path = runFolder() / ("chain" + std::to_string(nodes) + ".pbg");
  // A graph already written for this node count is reused rather than written again.
  if (fs::exists(path)) return path.string();
  std::ostringstream g;
  g << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    << "<graph name=\"Chain" << nodes << "\" languageVersion=\"1\">\n"
    << "  <metadata name=\"namespace\" value=\"tessaly.bench\"/>\n"
    << "  <metadata name=\"vendor\" value=\"Tessaly\"/>\n"
    << "  <metadata name=\"version\" value=\"1\"/>\n"
    << "  <parameter name=\"gain\" type=\"float\">\n"
    << "    <metadata name=\"defaultValue\" value=\"" << kChainGain << "\"/>\n"
    << "    <metadata name=\"minValue\" value=\"0.0\"/>\n"
    << "    <metadata name=\"maxValue\" value=\"2.0\"/>\n"
    << "  </parameter>\n"
    << "  <inputImage type=\"image4\" name=\"" << kChainInput << "\"/>\n"
    << "  <outputImage type=\"image4\" name=\"result\"/>\n"
    << "  <kernel><![CDATA[\n" << kStepKernel << "]]></kernel>\n";
  // Nodes are numbered n1 to nodes, and each one's evaluateParameters copies the graph's gain into
  // its own.
  for (int n = 1; n <= nodes; ++n)
    g << "  <node id=\"n" << n << "\" name=\"Step\" namespace=\"tessaly.bench\" vendor=\"Tessaly\" version=\"1\">\n"
      << "    <evaluateParameters><![CDATA[\nvoid evaluateParameters()\n{\n    n" << n
      << "::gain = gain;\n}\n]]></evaluateParameters>\n  </node>\n";
  g << "  <connect fromImage=\"" << kChainInput << "\" toNode=\"n1\" toInput=\"src\"/>\n";
  // For nodes = 3 the connections are src to n1, then n1 to n2, n2 to n3, and finally n3 to
  // result.
  for (int n = 2; n <= nodes; ++n)
    g << "  <connect fromNode=\"n" << n - 1 << "\" fromOutput=\"dst\" toNode=\"n" << n << "\" toInput=\"src\"/>\n";
  g << "  <connect fromNode=\"n" << nodes << "\" fromOutput=\"dst\" toImage=\"result\"/>\n</graph>\n";
  writeFile(path, g.str());
  return path.string();
}

std::string freshCopy(const std::string& path) {
  static int copies = 0;
  const fs::path from(path);
  // The third call, given twirl.pbk, gives twirl-3.pbk in the run's folder.
  const fs::path to = runFolder() / (from.stem().string() + "-" + std::to_string(++copies) + from.extension().string());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  return to.string();
}

std::string freshShaders(const std::string& path) {
  static int variants = 0;
  ++variants;
  std::string text = readText(path);
  // Each occurrence of evaluatePixel gets the local inserted after the next opening brace;
  // searching from at + 1 moves past the occurrence just handled. On the second call the inserted
  // text is " float tsyBenchVariant = 2.0;".
  for (size_t at = text.find("evaluatePixel"); at != std::string::npos; at = text.find("evaluatePixel", at + 1)) {
    const size_t open = text.find('{', at);
    if (open == std::string::npos) break;
    text.insert(open + 1, " float tsyBenchVariant = " + std::to_string(variants) + ".0;");
  }
  const fs::path from(path);
  const fs::path to =
      runFolder() / (from.stem().string() + "-v" + std::to_string(variants) + from.extension().string());
  writeFile(to, text);
  return to.string();
}

std::string pluginWithoutProbe() {
  const fs::path from = tsyhost::PluginLibrary::defaultPath();
  // Kept in a subfolder of its own so that nothing from the library's original folder sits beside
  // it; the copy is made once per run.
  const fs::path to = runFolder() / "alone" / from.filename();
  if (!fs::exists(to)) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to);
  }
  return to.string();
}

}  // namespace bench
