/*
 * Checks kernel (.pbk) and graph (.pbg) files before the effect gets them, and lists their
 * parameter slots. fileProblem looks only at the name and the file system. contentFault and
 * readFileSlots read the whole file and parse it with the engine's readers inside a HostCall,
 * which sets up a sequence-setup call context so the engine's model lives in host memory. Graph
 * files are told apart from kernel files by extension alone.
 */
#include "KernelFileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "FileAccess.h"
#include "PBKParser.h"
#include "ParamMapping.h"
#include "SimHost.h"
#include "SlotAssigner.h"
#include "aeLibInit.h"
#include "pbGraphInfo.h"
#include "pbGraphReader.h"
#include "pbKernelInfo.h"

namespace tsyhost {

namespace {

// Each parameter takes the next slots from one SlotAssigner, so a parameter's first slot depends
// on every one before it; the run length comes from ParamMapping.
template <class List>
void assign(const List& params, std::vector<EffectSession::SlotRun>& runs) {
  SlotAssigner slots;
  for (const pbParameter& p : params) {
    EffectSession::SlotRun r;
    r.name = p.declaredName();
    r.typeWord = pbTypeWord(p.type);
    r.first = slots.assign(p.aeUIControl, p.parameterType, p.type);
    r.count = ParamMapping::slotRun(p, r.first);
    runs.push_back(r);
  }
}

std::string lowerExtension(const std::string& path) {
  // A dot before the last slash belongs to a folder name, so "dir.x/file" has no extension.
  const size_t dot = path.rfind('.'), slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  // Lowered so ".PBK" and ".pbk" match; the cast to unsigned char keeps tolower defined for bytes
  // above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool isGraphFile(const std::string& path) { return lowerExtension(path) == ".pbg"; }

std::string readWhole(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The engine's model lives in host memory: it is read inside a call context on the host.
struct HostCall {
  // in_data must be built before context, which takes its address; members are initialised in
  // declaration order.
  explicit HostCall(SimHost& host) : in_data(host.makeInData()), context(PF_Cmd_SEQUENCE_SETUP, 0, &in_data) {}
  PF_InData in_data;
  aeLibInit context;
};

std::string quoted(const char* name) { return std::string("'") + name + "'"; }

}  // namespace

std::string fileProblem(const std::string& path) {
  const std::string ext = lowerExtension(path);
  if (ext != ".pbk" && ext != ".pbg") return "not a kernel (.pbk) or graph (.pbg) file";
  struct stat st;
  // stat follows links, so a link to a regular file passes.
  if (stat(path.c_str(), &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  // Shifting by 20 gives the limit in whole MiB for the message.
  if (static_cast<uint64_t>(st.st_size) > kMaxLoadableFileSize)
    return std::to_string(st.st_size) + " bytes, more than the " + std::to_string(kMaxLoadableFileSize >> 20) +
           " MiB a kernel or graph file may have";
  // Opening and closing at once tests read permission, which stat does not.
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return std::string("cannot be read: ") + std::strerror(errno);
  close(fd);
  return "";
}

std::string contentFault(SimHost& host, const std::string& path) {
  const std::string source = readWhole(path);
  HostCall call(host);
  if (!isGraphFile(path)) {
    pbKernelInfo kernel;
    PBKParser(aeString(source.c_str()), kernel).parse();
    // A parse that set neither a name nor an output type is taken to hold no kernel; parse errors
    // themselves are not reported here.
    if (!kernel.name[0] && kernel.output.type == pbVariable::pbNoType) return "holds no kernel";
    return "";
  }
  pbGraphInfo graph;
  if (GenerateGraphInfoFromMemory(source.c_str(), graph) != 0) return "";

  auto kernelOf = [&](const char* kernelName) -> const pbKernelInfo* {
    for (const pbKernelInfo& k : graph.kernels)
      if (std::strcmp(k.name, kernelName) == 0) return &k;
    return nullptr;
  };
  auto nodeNamed = [&](const char* name) -> const pbGraphInfo::pbgNodeInfo* {
    for (const pbGraphInfo::pbgNodeInfo& n : graph.nodes)
      if (std::strcmp(n.nodeID, name) == 0) return &n;
    return nullptr;
  };
  // Images and nodes share one name space, images first, as the render graph looks them up.
  auto anyNamed = [&](const char* name) {
    for (const pbVariable& image : graph.inputImages)
      if (std::strcmp(image.name, name) == 0) return true;
    return nodeNamed(name) != nullptr;
  };

  // Every node's kernel is checked first, so the later lookup of a connection target's kernel
  // always finds one.
  for (const pbGraphInfo::pbgNodeInfo& n : graph.nodes)
    if (!kernelOf(n.kernelName))
      return "node " + quoted(n.nodeID) + " runs kernel " + quoted(n.kernelName) + ", which the graph does not hold";
  for (const pbGraphInfo::pbgConnectionInfo& c : graph.connections) {
    const char* what = c.kind == pbGraphInfo::FromImage ? "image " : "node ";
    if (c.kind == pbGraphInfo::ToOutput) {
      // The output may come from an image as well as a node.
      if (!anyNamed(c.from)) return "the output comes from " + quoted(c.from) + ", which the graph does not hold";
      continue;
    }
    // Connections of any other kind are not checked.
    if (c.kind != pbGraphInfo::FromImage && c.kind != pbGraphInfo::FromNode) continue;
    if (!anyNamed(c.from))
      return "a connection comes from " + std::string(what) + quoted(c.from) + ", which the graph does not hold";
    const pbGraphInfo::pbgNodeInfo* target = nodeNamed(c.to);
    if (!target) return "a connection goes into node " + quoted(c.to) + ", which the graph does not hold";
    const pbKernelInfo* kernel = kernelOf(target->kernelName);
    const bool hasInput = std::any_of(kernel->inputs.begin(), kernel->inputs.end(),
                                      [&](const pbVariable& in) { return std::strcmp(in.name, c.toInput) == 0; });
    if (!hasInput)
      return "a connection goes into input " + quoted(c.toInput) + " of node " + quoted(c.to) + ", which its kernel " +
             quoted(kernel->name) + " does not have";
  }
  return "";
}

bool readFileSlots(SimHost& host, const std::string& path, std::vector<EffectSession::SlotRun>& runs,
                   std::string& error) {
  // runs is emptied even when the call fails.
  runs.clear();
  // The open test comes first because readWhole would give an empty string for an unreadable file
  // instead of failing.
  if (!std::ifstream(path, std::ios::binary)) {
    error = "cannot read " + path;
    return false;
  }
  const std::string source = readWhole(path);
  HostCall call(host);
  if (isGraphFile(path)) {
    pbGraphInfo info;
    if (GenerateGraphInfoFromMemory(source.c_str(), info) != 0) {
      error = path + " holds no graph";
      return false;
    }
    assign(info.parameters, runs);
  } else {
    pbKernelInfo info;
    PBKParser parser(aeString(source.c_str()), info);
    parser.parse();
    assign(info.parameters, runs);
  }
  return true;
}

}  // namespace tsyhost
