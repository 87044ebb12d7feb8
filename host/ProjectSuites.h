// The function tables of the project's suites. Each host function counts its call, yields an injected failure
// when one is set, checks its handles and only then writes its out-values.
#pragma once
#include "Project.h"

namespace tsyhost {

void registerLayerSuites(SuiteRegistry& registry);
void registerStreamSuites(SuiteRegistry& registry);
void registerCompSuites(SuiteRegistry& registry);
void registerPathSuites(SuiteRegistry& registry);

}  // namespace tsyhost

#define TSY_HOST_ENTER(fn)                     \
  ::tsyhost::Project* P = ::tsyhost::Project::active(); \
  if (!P) return A_Err_GENERIC;                \
  if (A_Err injected_ = P->enter(fn)) return injected_
