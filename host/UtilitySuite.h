// The host's utility suite: plug-in registration, reports, undo groups and script execution.
#pragma once
#include "SuiteRegistry.h"

namespace tsyhost {

void registerUtilitySuite(SuiteRegistry& registry);

}  // namespace tsyhost
