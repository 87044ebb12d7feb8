/*
 * Finds suites through the suite handler of the current per-call context, aeLibInit::_current, for
 * the wrappers' fallback and handler sources.
 */
#include "AEO_Base.h"

namespace AEO {
namespace detail {

namespace {
AEGP_SuiteHandler* currentHandler() {
  return aeLibInit::_current ? aeLibInit::_current->getSuiteHandler() : nullptr;
}
}  // namespace

const void* handlerSuite(const char* name, int version) {
  AEGP_SuiteHandler* h = currentHandler();
  // Without a current call the error is thrown as an int rather than returned.
  if (!h) throw static_cast<int>(PF_Err_BAD_CALLBACK_PARAM);
  return h->acquire(name, version);
}

const void* handlerSuiteNoThrow(const char* name, int version) noexcept {
  AEGP_SuiteHandler* h = currentHandler();
  return h ? h->tryAcquire(name, version) : nullptr;
}

}  // namespace detail
}  // namespace AEO
