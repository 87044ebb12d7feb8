// The simulated host: owns each kind of host state (handles, suites, ...) and hands the plug-in the call data that
// reaches them. One SimHost is active at a time; the C callbacks in the call data find it through active().
#pragma once
#include <string>
#include <vector>

#include "AE_Effect.h"
#include "HandleHeap.h"
#include "InfoPanel.h"
#include "ItemRenders.h"
#include "ParamDefs.h"
#include "ScriptEngine.h"
#include "Settings.h"
#include "Project.h"
#include "SuiteRegistry.h"
#include "UndoLog.h"
#include "Worlds.h"

namespace tsyhost {

class SimHost {
 public:
  SimHost();
  ~SimHost();
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  HandleHeap& handles() { return handles_; }
  SuiteRegistry& suites() { return suites_; }
  // The general plug-in memory handles (memory suite), apart from the effect's handle callbacks.
  HandleHeap& memHandles() { return memHandles_; }
  Settings& settings() { return settings_; }
  InfoPanel& infoPanel() { return infoPanel_; }
  UndoLog& undoLog() { return undoLog_; }
  ScriptEngine& scripts() { return scripts_; }
  // Names that registered as general plug-ins, in order; the id given is 1000 plus the index.
  std::vector<std::string>& registeredPlugins() { return registeredPlugins_; }
  Project& project() { return project_; }
  PF_UtilCallbacks* utils() { return &utils_; }
  // The effect's parameter definitions, as set-up added them and as each instance shows them.
  ParamDefs& params() { return params_; }
  Worlds& worlds() { return worlds_; }
  // Project items rendered through the render suites, with the pixels tests give them.
  ItemRenders& renders() { return renders_; }

  // Call data for one command: the handle callbacks, the parameter checkout callbacks, the basic suite, a
  // 1920x1080 layer at full resolution, square pixels, time 0 at 30 frames per second.
  PF_InData makeInData();

  // Empty when every ledger balances; otherwise what is out of balance.
  std::string ledgerReport() const;

  static SimHost* active() { return active_; }

 private:
  HandleHeap handles_;
  SuiteRegistry suites_;
  HandleHeap memHandles_;
  Settings settings_;
  InfoPanel infoPanel_;
  UndoLog undoLog_;
  ScriptEngine scripts_;
  std::vector<std::string> registeredPlugins_;
  Project project_;
  ParamDefs params_;
  Worlds worlds_;
  ItemRenders renders_{worlds_};
  PF_UtilCallbacks utils_;
  SimHost* previous_;
  static SimHost* active_;
};

}  // namespace tsyhost
