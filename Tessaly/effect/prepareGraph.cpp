// Turning a kernel or graph file into a cached render graph.
#include "AEO_AdvApp.h"
#include "GlobalData.h"
#include "FileAccess.h"
#include "PBKParser.h"
#include "SlotAssigner.h"
#include "ImageNode.h"
#include "ParameterBank.h"
#include "pbGraph.h"
#include "pbGraphInfo.h"
#include "pbGraphReader.h"
#include "pbKernelInfo.h"

namespace {

enum class FileKind { Unknown, Kernel, Graph };

// Decided by the extension's last letter, as the file dialog offers only .pbk and .pbg.
FileKind kindOf(const aeString& path) {
  if (path.empty()) return FileKind::Unknown;
  switch (path.back()) {
    case 'g':
    case 'G':
      return FileKind::Graph;
    case 'k':
    case 'K':
      return FileKind::Kernel;
    default:
      return FileKind::Unknown;
  }
}

}  // namespace

bool GlobalData::prepareGraph(PF_InData* in_data, char const* pathText, bool showInfo) {
  const aeString path(pathText);
  const FileKind kind = kindOf(path);
  SPBasicSuite& basic = *in_data->pica_basicP;
  auto show = [&](char const* line1, char const* line2) {
    if (showInfo) AEO::AdvApp::InfoDrawText(basic, line1, line2);
  };

  if (pbGraph* cached = cache.getObject(path.c_str())) {
    show(kind == FileKind::Graph ? "Graph has been loaded from memory" : "Kernel has been loaded from memory",
         cached->name.c_str());
    return true;
  }
  if (kind == FileKind::Unknown) {
    show("Unknown file extention:", path.c_str());
    return false;
  }
  if (!hasGL()) {
    show("OpenGL is not available; cannot load:", path.c_str());
    return false;
  }


  aeString text;
  if (!readLoadableFile(path.c_str(), text)) {
    if (kind == FileKind::Kernel) show("Kernel file could not be opened:", path.c_str());
    return false;
  }

  pbGraph* graph = nullptr;
  {
    PluginGLScope use(glContext);
    // Every shader pair of the file goes to the probe before it is compiled here.
    probe::ProbedFile gate(shaderProbe);
    if (kind == FileKind::Graph) {
      pbGraphInfo info;
      // A description the reader could not finish is not built from.
      if (GenerateGraphInfoFromMemory(text.c_str(), info) != 0) {
        show("Graph file could not be read:", path.c_str());
        return false;
      }
      graph = new pbGraph(info, pbGraph::eSwizzleARGB, &gate);
    } else {
      pbKernelInfo info;
      PBKParser(text, info).parse();
      graph = new pbGraph(info, pbGraph::eSwizzleARGB, &gate);
    }
    if (graph && !graph->isValid()) {
      delete graph;
      graph = nullptr;
    }
  }
  if (!graph) return false;

  try {
    cache.setObject(path.c_str(), graph);
  } catch (...) {
    PluginGLScope use(glContext);
    delete graph;
    throw;
  }
  show(kind == FileKind::Graph ? "Graph has been loaded from file:" : "Kernel has been loaded from file:",
       graph->name.c_str());
  ConnectGraphParametersCore(graph);
  graph->dumpGraphInfo();
  return true;
}

void ConnectGraphParametersCore(pbGraph* graph) {
  if (!graph) return;
  // The first image node is the effect's own layer (index 0), the next three take the layer parameters (1 to 3),
  // so an image node's index is its slot while slots last.
  for (int i = 0; ImageNode* node = graph->getImageNodeByIndex(i); ++i)
    node->layerIndex = i < ParameterBank::kLayers.end ? i : -1;
  SlotAssigner slots;
  for (pbGraph::Parameter* p : graph->parameters)
    if (p) p->aeIndex = slots.assign(p->description.aeUIControl, p->description.parameterType, p->description.type);
}
