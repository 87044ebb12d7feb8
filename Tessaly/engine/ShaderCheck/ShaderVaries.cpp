#include "ShaderVaries.h"

#include <vector>

ShaderTokenSpan shaderWithoutBrackets(ShaderTokenSpan tokens) {
  while (tokens.size() >= 2 && tokens[0].is("(") && tokens[tokens.size() - 1].is(")")) {
    // The first bracket must close at the last token, not before: "(a) + (b)" keeps its brackets.
    int depth = 0;
    size_t closes = 0;
    for (size_t i = 0; i < tokens.size() && !closes; ++i) {
      depth += tokens[i].is("(") ? 1 : tokens[i].is(")") ? -1 : 0;
      if (depth == 0) closes = i;
    }
    if (closes != tokens.size() - 1) break;
    tokens = tokens.part(1, tokens.size() - 1);
  }
  return tokens;
}

bool shaderSurelyVaries(ShaderTokenSpan tokens, const std::function<ShaderOperandClass(ShaderTokenSpan)>& classOf) {
  tokens = shaderWithoutBrackets(tokens);
  // The operands between the operators outside brackets, each with the operator before it; a sign before an
  // operand is no operator between two.
  int depth = 0;
  std::vector<std::string> sources;  // of the operands that vary so far; an empty one stands alone
  bool termVaries = false;   // the product being read has one
  bool termZero = false;     // that product has a zero in it
  char before = '+';         // the operator before the operand being read
  size_t from = 0;
  auto operand = [&](size_t to) {
    size_t at = from;
    while (at < to && (tokens[at].is("-") || tokens[at].is("+"))) ++at;
    if (at == to) return false;
    const ShaderOperandClass c = classOf(tokens.part(at, to));
    if (c.kind == ShaderOperandKind::Other) return false;
    if (before == '+') {  // a new product begins
      if (termVaries && termZero) return false;
      termVaries = false;
      termZero = false;
    }
    if (c.kind == ShaderOperandKind::Varies) {
      for (const std::string& s : sources)
        if (s.empty() || c.source.empty() || s == c.source) return false;
      sources.push_back(c.source);
      termVaries = true;
    }
    if (c.kind == ShaderOperandKind::Zero) termZero = true;
    return true;
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    const ShaderToken& t = tokens[i];
    if (t.is("(") || t.is("[")) ++depth;
    if (t.is(")") || t.is("]")) --depth;
    if (depth != 0 || t.kind != ShaderToken::Punctuator || t.is(")") || t.is("]") || t.is(".")) continue;
    const bool sign = (t.is("+") || t.is("-")) && (i == from);
    if (sign) continue;
    if (!(t.is("+") || t.is("-") || t.is("*") || t.is("/"))) return false;
    if (!operand(i)) return false;
    before = t.is("*") || t.is("/") ? '*' : '+';
    from = i + 1;
  }
  if (!operand(tokens.size())) return false;
  return !sources.empty() && !(termVaries && termZero);
}
