/*
 * Keeps one stack of variable ids per name and a list of bound names in declaration order. open()
 * marks where the innermost scope begins in that list, and close() pops names back to the mark, so
 * an inner declaration shadows an outer one until its scope closes.
 */
#include "ShaderScopes.h"

size_t ShaderScopes::open() {
  const size_t outer = scope_;
  scope_ = declared_.size();
  return outer;
}

void ShaderScopes::close(size_t outer) {
  while (declared_.size() > scope_) {
    const auto b = bindings_.find(declared_.back());
    b->second.pop_back();
    // Erasing an emptied stack lets find() give null for a name no open scope binds. Names are
    // kept as views, so their text must outlive their scope.
    if (b->second.empty()) bindings_.erase(b);
    declared_.pop_back();
  }
  scope_ = outer;
}

uint32_t ShaderScopes::declare(std::string_view name, const ShaderVariable& variable) {
  const uint32_t id = static_cast<uint32_t>(variables_.size());
  bindings_[name].push_back(id);
  variables_.push_back(variable);
  declared_.push_back(name);
  return id;
}

ShaderVariable* ShaderScopes::find(std::string_view name, uint32_t* id) {
  const auto b = bindings_.find(name);
  if (b == bindings_.end()) return nullptr;
  if (id) *id = b->second.back();
  return &variables_[b->second.back()];
}

void ShaderScopes::forget(size_t count) {
  if (count < variables_.size()) variables_.resize(count);
}
