// The suite loader: acquires a host suite by name and version on first use, keeps it for the rest of the call and
// releases every suite it acquired when it is destroyed. A missing basic suite or suite throws the int
// PF_Err_BAD_CALLBACK_PARAM, which the entry point returns to the host.
#pragma once
#include <cstdint>

#include "AE_Effect.h"
#include "SPBasic.h"

class AEGP_SuiteHandler {
 public:
  explicit AEGP_SuiteHandler(const SPBasicSuite* basic);
  ~AEGP_SuiteHandler();
  AEGP_SuiteHandler(const AEGP_SuiteHandler&) = delete;
  AEGP_SuiteHandler& operator=(const AEGP_SuiteHandler&) = delete;

  // The suite's function table; throws PF_Err_BAD_CALLBACK_PARAM when the host cannot give it.
  const void* acquire(const char* name, int32_t version);
  // The same without throwing: null when the host cannot give it. For destructors, which must not throw.
  const void* tryAcquire(const char* name, int32_t version) noexcept;

  template <class S>
  S* get(const char* name, int32_t version) {
    return static_cast<S*>(const_cast<void*>(acquire(name, version)));
  }

  const SPBasicSuite* basic() const { return basic_; }

 private:
  struct Entry {
    const char* name;
    int32_t version;
    const void* suite;
  };
  static constexpr int kMaxSuites = 64;
  const void* find(const char* name, int32_t version) const;

  const SPBasicSuite* basic_;
  Entry entries_[kMaxSuites];
  int count_ = 0;
};
