#include "ShaderFolding.h"

#include "ShaderWords.h"

ShaderFolded ShaderFolded::combine(const ShaderFolded& a, const ShaderFolded& b, ShaderValue known) {
  ShaderFolded r;
  if (a.value.known() && b.value.known()) r.value = known;
  r.fromParameters = !r.value.known() && a.foldable() && b.foldable();
  r.noVariables = (a.value.known() || a.noVariables) && (b.value.known() || b.noVariables);
  return r;
}

ShaderFolded ShaderFolding::fold(ShaderTokenSpan tokens) {
  parameters_ = other_ = variables_ = constructed_ = false;
  ShaderSpanSource source(tokens);
  const ShaderExpression::Result r = expression_.read(source, false);
  ShaderFolded f;
  ShaderToken rest;
  // Tokens the expression did not take make it something else than one expression.
  if (r.empty || source.peek(rest)) return f;
  f.value = r.value;
  f.fromParameters = !f.value.known() && parameters_ && !other_ && !constructed_;
  f.ofConstants = !other_;
  f.noVariables = !variables_ && !parameters_;
  return f;
}

ShaderOperand ShaderFolding::operandOf(const ShaderToken& name) {
  ShaderOperand o;
  const auto c = constants_.find(name.text);
  if (c != constants_.end()) {
    o.value = c->second;
    return o;
  }
  if (isTypeName(name.text)) {
    constructed_ = true;
    return o;
  }
  const ShaderVariable* v = scopes_.find(name.text);
  if (v && v->value.known())
    o.value = v->value;
  else if (v && v->fromParameters)
    parameters_ = true;
  else if (!v || !v->constantTable)  // a constant table is a constant to the compiler, though no number
    other_ = true;
  // A name that is no declared variable is a function's, or one of the driver's own variables (gl_FragCoord).
  variables_ = variables_ || (v ? !v->value.known() && !v->constantTable && !v->fromCalls && !v->lanesFold()
                                : name.text.substr(0, 3) == "gl_");
  return o;
}

bool ShaderFolding::isTypeName(std::string_view name) { return builtinTypeSize(name) != 0; }

bool ShaderFolding::called(const ShaderToken&, const ShaderOperand&, ShaderOperand&) {
  other_ = true;
  return true;
}

bool ShaderFolding::assigned(const ShaderOperand&, std::string_view, const ShaderOperand&) {
  other_ = true;
  return true;
}
