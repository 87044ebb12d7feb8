// The undo groups the plug-in opened and closed; a group left open, or closed without being opened, unbalances
// the ledger.
#pragma once
#include <string>
#include <vector>

namespace tsyhost {

class UndoLog {
 public:
  void start(const std::string& name) {
    events_.push_back("start \"" + name + "\"");
    ++depth_;
  }
  // False when no group was open.
  bool end() {
    events_.push_back("end");
    if (depth_ == 0) {
      ++strayEnds_;
      return false;
    }
    --depth_;
    return true;
  }

  const std::vector<std::string>& events() const { return events_; }
  int depth() const { return depth_; }
  // Empty when every group opened was closed and none was closed twice.
  std::string ledgerReport() const {
    std::string r;
    if (depth_) r += std::to_string(depth_) + " undo group(s) left open";
    if (strayEnds_) r += (r.empty() ? "" : "; ") + std::to_string(strayEnds_) + " end(s) without a start";
    return r;
  }

 private:
  std::vector<std::string> events_;
  int depth_ = 0;
  int strayEnds_ = 0;
};

}  // namespace tsyhost
