/*
 * Hands out host suites by name and version, keeping each one in a table of up to 64 entries so a
 * repeat request returns the held pointer without asking the host again. acquire throws where
 * tryAcquire returns null, and the destructor releases every held suite, newest first.
 */
#include "AEGP_SuiteHandler.h"

#include <cstring>

AEGP_SuiteHandler::AEGP_SuiteHandler(const SPBasicSuite* basic) : basic_(basic) {
  // Checking both callbacks once here lets the destructor and tryAcquire call them with no further
  // null tests.
  if (!basic_ || !basic_->AcquireSuite || !basic_->ReleaseSuite) throw static_cast<int>(PF_Err_BAD_CALLBACK_PARAM);
}

AEGP_SuiteHandler::~AEGP_SuiteHandler() {
  for (int i = count_ - 1; i >= 0; --i) basic_->ReleaseSuite(entries_[i].name, entries_[i].version);
}

const void* AEGP_SuiteHandler::acquire(const char* name, int32_t version) {
  // A full table still serves suites it already holds; only a new request fails, and with a
  // different code from a host refusal.
  if (count_ == kMaxSuites && !find(name, version)) throw static_cast<int>(PF_Err_INTERNAL_STRUCT_DAMAGED);
  const void* suite = tryAcquire(name, version);
  if (!suite) throw static_cast<int>(PF_Err_BAD_CALLBACK_PARAM);
  return suite;
}

const void* AEGP_SuiteHandler::find(const char* name, int32_t version) const {
  for (int i = 0; i < count_; ++i)
    if (entries_[i].version == version && std::strcmp(entries_[i].name, name) == 0) return entries_[i].suite;
  return nullptr;
}

const void* AEGP_SuiteHandler::tryAcquire(const char* name, int32_t version) noexcept {
  if (const void* held = find(name, version)) return held;
  if (count_ == kMaxSuites) return nullptr;
  const void* suite = nullptr;
  if (basic_->AcquireSuite(name, version, &suite) != kSPNoError) return nullptr;
  if (!suite) {
    basic_->ReleaseSuite(name, version);
    return nullptr;
  }
  // Suite names are the plug-in's own string literals, so keeping the pointer is safe for the call.
  entries_[count_++] = Entry{name, version, suite};
  return suite;
}
