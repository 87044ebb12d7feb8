#include "KernelFileInfo.h"

#include <fstream>
#include <memory>
#include <sstream>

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

}  // namespace

bool readFileSlots(SimHost& host, const std::string& path, std::vector<EffectSession::SlotRun>& runs,
                   std::string& error) {
  runs.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();

  // The engine's model lives in host memory: read it inside a call context on the host.
  PF_InData in_data = host.makeInData();
  auto context = std::make_unique<aeLibInit>(PF_Cmd_SEQUENCE_SETUP, 0, &in_data);
  const bool graph = path.size() >= 4 && (path.compare(path.size() - 4, 4, ".pbg") == 0 ||
                                          path.compare(path.size() - 4, 4, ".PBG") == 0);
  if (graph) {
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
