// One parsed kernel: header, declarations and the body text the GLSL translator reads.
#pragma once
#include "aeString.h"
#include "aeVector.h"
#include "pbMetadata.h"
#include "pbParameter.h"
#include "pbVariable.h"

class pbKernelInfo : public pbMetadata {
 public:
  pbKernelInfo() = default;
  pbKernelInfo(const pbKernelInfo&) = default;
  pbKernelInfo& operator=(const pbKernelInfo&) = default;

  aeVector<pbVariable> inputs;
  pbVariable output;
  aeVector<pbVariable> dependents;
  aeVector<pbParameter> parameters;
  aeString body;
  // The line of the kernel's text (1-based) that each line of body begins on.
  aeVector<int32_t> bodyLines;
};
