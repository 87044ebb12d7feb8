// Reads the text of one Pixel Bender kernel into a pbKernelInfo: header metadata, inputs, output, parameters with
// their metadata, dependents, and the kernel body rebuilt for the GLSL translator. Tolerant by design: it has no
// error results and fills whatever it recognises; malformed kernels surface when their shaders fail to compile.
#pragma once
#include "ShaderReader.h"
#include "pbKernelInfo.h"

class PBKParser : public ShaderReader {
 public:
  PBKParser(const aeString& source, pbKernelInfo& target);

  // Runs once over the whole text; fills the target along the way and its body at the end.
  void parse();

  pbKernelInfo& target;

  // One consumer per construct of the kernel language; each runs inside the parse of the one that found it.
  class GlobalParser;
  class MetaDataParser;
  class InputsParser;
  class DependentsParser;
  class EvaluateDependentsParser;
  class ParameterParser;
  class ParameterMetaDataParser;
  class ParameterMetaDataValueParser;
};
