// The parameter definitions of an effect as the host keeps them: the list parameter set-up added, and each
// instance's own view of it after the effect changed a slot's name, ranges or popup choices. The host copies every
// text a definition points at, so the effect may free its memory as soon as the call returns.
#pragma once
#include <deque>
#include <map>
#include <string>

#include "AE_Effect.h"
#include "SuiteRegistry.h"

namespace tsyhost {

class ParamDefs {
 public:
  ParamDefs();
  ~ParamDefs();
  ParamDefs(const ParamDefs&) = delete;
  ParamDefs& operator=(const ParamDefs&) = delete;

  // Registers "PF Param Utils Suite" and puts the add-parameter callback into call data.
  void registerSuites(SuiteRegistry& registry);
  void installCallbacks(PF_InData& in);

  // The list as set-up left it; index 0 is the input layer the host adds by itself.
  int count() const { return static_cast<int>(added_.size()); }
  const PF_ParamDef& added(int index) const { return added_.at(index).def; }

  // An instance's definition of a slot: its own once the effect updated it, else the added one.
  const PF_ParamDef& of(PF_ProgPtr effect, int index) const;
  int updates(PF_ProgPtr effect) const;

  // Refuse the nth add-parameter call from now on with this code (0 turns it off).
  void failNthAdd(int n, PF_Err code) {
    failAdd_ = n;
    failCode_ = code;
  }
  // Refuse the nth instance update from now on with this code (0 turns it off).
  void failNthUpdate(int n, PF_Err code) {
    failUpdate_ = n;
    failUpdateCode_ = code;
  }
  void clear();

  PF_Err add(PF_ParamIndex index, const PF_ParamDef* def);
  PF_Err update(PF_ProgPtr effect, PF_ParamIndex index, const PF_ParamDef* def);

  static ParamDefs* active() { return active_; }

 private:
  // A definition with its own copies of the texts it points at; kept at a stable address.
  struct Entry {
    PF_ParamDef def;
    std::string names;
    std::string boxText;
    void assign(const PF_ParamDef& d);
  };
  struct Instance {
    std::deque<Entry> defs;
    int updates = 0;
  };

  std::deque<Entry> added_;
  std::map<PF_ProgPtr, Instance> instances_;
  int failAdd_ = 0;
  PF_Err failCode_ = 0;
  int failUpdate_ = 0;
  PF_Err failUpdateCode_ = 0;
  static ParamDefs* active_;
};

}  // namespace tsyhost
