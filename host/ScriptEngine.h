// The host's scripting engine: runs the script texts the plug-in sends, in duktape, each in a fresh engine.
// The user-facing calls a script can make (alert, confirm, File.openDialog, Folder.selectDialog) are recording
// stand-ins whose answers a test or the command line sets beforehand.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "A.h"

namespace tsyhost {

class ScriptEngine {
 public:
  // One call a script made to a stand-in. `types` has one letter per argument: s string, b boolean, n number,
  // u undefined, o null or object; `args` holds each argument's text (strings exactly as the script passed them).
  struct Call {
    std::string function;
    std::vector<std::string> args;
    std::string types;
  };
  struct Run {
    std::string script;
    bool compiled = false;
    bool succeeded = false;
    std::string result;  // the completion value as text
    std::string error;   // the error's text when it failed
  };

  // Runs one script. On success `result` gets the completion value as text; on failure `error` gets the error's
  // text and the code is A_Err_GENERIC.
  A_Err run(const std::string& script, std::string& result, std::string& error);

  // Answers, taken in order; when a queue is empty confirm answers false and the pickers cancel (null).
  std::deque<bool> confirmAnswers;
  std::deque<std::optional<std::string>> openDialogAnswers;
  std::deque<std::optional<std::string>> selectDialogAnswers;
  // The folder Folder.userData names.
  std::string userDataFolder = "/tmp/tsy-userdata";
  // When false, result and error texts come back without a terminating NUL (a host that sizes its handles exactly).
  bool terminateTexts = true;

  const std::vector<Call>& calls() const { return calls_; }
  const std::vector<Run>& runs() const { return runs_; }
  void clear() {
    calls_.clear();
    runs_.clear();
    unacknowledged_ = 0;
  }
  // A script that did not compile is a fault in whoever built it: it stays in the ledger until acknowledged.
  void acknowledgeFailures() { unacknowledged_ = 0; }
  std::string ledgerReport() const;

  // For the stand-ins.
  void record(Call c) { calls_.push_back(std::move(c)); }

 private:
  std::vector<Call> calls_;
  std::vector<Run> runs_;
  int unacknowledged_ = 0;
};

}  // namespace tsyhost
