// The engine's strings and lists live in host memory: one command's worth of it, for code that calls the engine
// outside the plug-in (translating the files the benchmarks load).
#pragma once
#include "SimHost.h"
#include "aeLibInit.h"

namespace bench {

struct EngineCall {
  explicit EngineCall(tsyhost::SimHost& host) : in(host.makeInData()), call(PF_Cmd_SEQUENCE_SETUP, 1, &in) {}
  PF_InData in;
  aeLibInit call;
};

}  // namespace bench
