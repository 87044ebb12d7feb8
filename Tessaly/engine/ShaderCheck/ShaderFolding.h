// What the compiler's constant folding makes of a few tokens of a shader, once the measure has read them: their
// value where they are made of constants and of variables last assigned one, and otherwise whether they are made of
// those and a function's parameters only, which the compiler folds once it has inlined a call that passes
// constants.
#pragma once
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ShaderExpression.h"
#include "ShaderScopes.h"

struct ShaderFolded {
  ShaderValue value;
  bool fromParameters = false;  // not known here, but made of constants and parameters only
  // Made of constants and a function's parameters only, of whatever type: a constant to the compiler once calls are
  // inlined, where the value tells only a number.
  bool ofConstants = false;
  // Reads no variable the folding cannot know: made of constants and calls (of functions or built-ins), which the
  // compiler may fold once it has inlined them.
  bool noVariables = false;
  // Surely no constant to the compiler (ShaderVariable::varies); told of a variable only.
  bool varies = false;

  bool foldable() const { return value.known() || fromParameters; }
  // A constant, or made of constants and calls alone: one to the compiler once it has inlined the calls.
  bool foldsWithCalls() const { return value.known() || noVariables; }
  // A value made of two: known when both are, from parameters when both are foldable, of no variables when neither
  // reads one.
  static ShaderFolded combine(const ShaderFolded& a, const ShaderFolded& b, ShaderValue known);
  // What a variable holds, as far as the measure knows it.
  static ShaderFolded of(const ShaderVariable& v) { return {v.value, v.fromParameters, false, v.fromCalls, v.varies}; }
};

// Tokens, as recorded while the measure read them.
struct ShaderTokenSpan {
  const ShaderToken* begin = nullptr;
  const ShaderToken* end = nullptr;

  size_t size() const { return static_cast<size_t>(end - begin); }
  bool empty() const { return begin == end; }
  const ShaderToken& operator[](size_t i) const { return begin[i]; }
  ShaderTokenSpan from(size_t i) const { return {begin + i, end}; }
  ShaderTokenSpan part(size_t i, size_t j) const { return {begin + i, begin + j}; }
};

// The tokens of a span, one at a time.
class ShaderSpanSource : public ShaderTokenSource {
 public:
  explicit ShaderSpanSource(ShaderTokenSpan span) : span_(span) {}
  bool peek(ShaderToken& t) override {
    if (at_ >= span_.size()) return false;
    t = span_[at_];
    return true;
  }
  void take() override { ++at_; }

 private:
  ShaderTokenSpan span_;
  size_t at_ = 0;
};

class ShaderFolding : private ShaderExpressionContext {
 public:
  ShaderFolding(ShaderScopes& scopes, const std::unordered_map<std::string_view, ShaderValue>& constants)
      : scopes_(scopes), constants_(constants), expression_(*this) {}

  ShaderFolded fold(ShaderTokenSpan tokens);

 private:
  ShaderOperand operandOf(const ShaderToken& name) override;
  bool isTypeName(std::string_view name) override;
  bool called(const ShaderToken& name, const ShaderOperand& arguments, ShaderOperand& result) override;
  bool assigned(const ShaderOperand&, std::string_view, const ShaderOperand&) override;
  bool indexed(const ShaderOperand&, const ShaderOperand&, const ShaderToken&) override { return true; }
  bool reached(const ShaderOperand&, const ShaderToken&) override { return true; }
  bool parenthesized(int64_t, const ShaderToken&) override { return true; }
  ShaderShape memberShape(const ShaderShape&, std::string_view) override { return ShaderShape(); }

  ShaderScopes& scopes_;
  const std::unordered_map<std::string_view, ShaderValue>& constants_;
  ShaderExpression expression_;
  bool parameters_ = false;  // the tokens read a parameter, or a value made of parameters
  bool other_ = false;       // they read something no folding can know
  bool variables_ = false;   // that something is a variable
  bool constructed_ = false;  // they construct a value of a built-in type, which no number tells
};
