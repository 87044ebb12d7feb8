// AEO::UtilitySuite: the host's utility calls, each through a suite acquired for that one call. Every function
// returns the host's code.
#pragma once
#include "AEGP_UtilitySuite.h"
#include "AEO_Base.h"
#include "aeString.h"

AEO_SUITE(AEGP_UtilitySuite11, kAEGPUtilitySuite, kAEGPUtilitySuiteVersion11)

namespace AEO {

struct UtilitySuite {
  // The result and error texts come back in new handles that the caller owns; either pointer may be null.
  static A_Err ExecuteScript(SPBasicSuite& basic, char const* script, unsigned char platformEncoding,
                             _Up_OpaqueMem*** result, _Up_OpaqueMem*** error);
  static A_Err ExecuteScript(SPBasicSuite& basic, char const* script, unsigned char platformEncoding);
  // The result text replaces `result` when one came back; otherwise `result` stays as it was.
  static A_Err ExecuteScript(SPBasicSuite& basic, char const* script, unsigned char platformEncoding,
                             aeString& result);
  static A_Err ExecuteScript(SPBasicSuite& basic, char const* script, unsigned char platformEncoding,
                             aeString& result, aeString& error);
  static A_Err StartUndoGroup(SPBasicSuite& basic, char const* undoName);
  static A_Err EndUndoGroup(SPBasicSuite& basic);
  static A_Err ReportInfo(SPBasicSuite& basic, char const* text);
};

// An undo group for the life of a scope: started when made, and ended on every way out of the scope, an exception
// included, when it was started.
class UndoGroup {
 public:
  UndoGroup(SPBasicSuite& basic, char const* undoName)
      : basic_(basic), started_(UtilitySuite::StartUndoGroup(basic, undoName) == 0) {}
  ~UndoGroup() {
    if (started_) UtilitySuite::EndUndoGroup(basic_);
  }
  UndoGroup(const UndoGroup&) = delete;
  UndoGroup& operator=(const UndoGroup&) = delete;

 private:
  SPBasicSuite& basic_;
  bool started_;
};

}  // namespace AEO
