// What stands between a kernel's shaders and the driver's compiler in the host's process, behind the check of their
// text: a process of its own that compiles, links and draws with every new pair first (the shader probe), so that
// a pair that crashes the driver's compiler, or holds it for minutes or gigabytes, ends that process and not the
// host's. The effect gives the graph a gate for each file it loads; a graph built without one compiles every pair
// that the check lets through.
#pragma once
#include <string>

struct ProbeVerdict {
  enum Kind {
    Compile,  // the probe compiled, linked and drew with the pair (or there is no probe): compile it here
    Refused,  // the probe's driver refused the pair: the stages' results and logs say how, as they would here
    Failed,   // the driver's compiler crashed, passed its time or memory, or the pair was not tried: `cause` says
  };
  Kind kind = Compile;
  // Refused: each stage's result and info log.
  bool vertexOk = true, fragmentOk = true, linkOk = true;
  std::string vertexLog, fragmentLog, linkLog;
  // Failed: what happened ("the driver's compiler crashed (SIGSEGV) while compiling the fragment shader"), and the
  // stage it happened at: 'v' or 'f' for a shader, 'l' for linking and the first draw.
  std::string cause;
  char stage = 'f';
};

class ProbeGate {
 public:
  // The verdict on a pair of `who` ("Kernel Blur", "Node b (kernel Blur)").
  virtual ProbeVerdict judge(const char* who, const char* vertex, const char* fragment) = 0;

 protected:
  ~ProbeGate() = default;
};

// Whether the check of a shader's text against the limits of the driver's compiler stands in front of the gate:
// the environment variable TSY_SHADER_MODEL set to "off" turns it off, for tests and diagnosis.
bool shaderModelOn();
