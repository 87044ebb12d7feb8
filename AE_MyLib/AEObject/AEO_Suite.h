// AEO::Suite<T>: one host suite held by one wrapper, acquired on first use and released when the holder dies.
#pragma once
#include <utility>

#include "AE_Effect.h"
#include "SPBasic.h"

namespace AEO {

// The name and version under which a suite structure is acquired. Each structure is tied to exactly one pair with
// AEO_SUITE (below), next to the wrapper that uses it.
template <class T>
struct SuiteInfo;

#define AEO_SUITE(Type, suiteName, suiteVersion)       \
  namespace AEO {                                       \
  template <>                                           \
  struct SuiteInfo<Type> {                              \
    static constexpr const char* name = suiteName;      \
    static constexpr int version = suiteVersion;        \
  };                                                    \
  }

template <class T>
class Suite {
 public:
  static constexpr const char* name() { return SuiteInfo<T>::name; }
  static constexpr int version() { return SuiteInfo<T>::version; }

  explicit Suite(const SPBasicSuite& basic) : basic_(&basic) {}
  ~Suite() {
    if (suite_) basic_->ReleaseSuite(name(), version());
  }
  // Moving hands the acquisition over, so exactly one holder releases it.
  Suite(Suite&& o) noexcept : acquireErr_(o.acquireErr_), suite_(o.suite_), basic_(o.basic_) { o.suite_ = nullptr; }
  Suite(const Suite&) = delete;
  Suite& operator=(const Suite&) = delete;
  Suite& operator=(Suite&&) = delete;

  // The suite, acquired on first use; null while the host has none (each use then asks again).
  const T* suite() const {
    if (!suite_) {
      const void* s = nullptr;
      acquireErr_ = basic_->AcquireSuite(name(), version(), &s);
      suite_ = static_cast<const T*>(s);
      // A host that reports success without a table still counts the acquisition: give it back.
      if (!suite_ && acquireErr_ == 0) basic_->ReleaseSuite(name(), version());
    }
    return suite_;
  }

  // Why the last acquisition gave nothing: the host's code, or 516 when it reported success without a suite.
  A_Err missingError() const { return acquireErr_ ? acquireErr_ : static_cast<A_Err>(PF_Err_BAD_CALLBACK_PARAM); }
  A_Err acquisitionError() const { return acquireErr_; }
  const SPBasicSuite& basic() const { return *basic_; }

 private:
  // Acquiring is not a change the wrapper's users can see, so const methods may do it.
  mutable A_Err acquireErr_ = 0;
  mutable const T* suite_ = nullptr;
  const SPBasicSuite* basic_;
};

}  // namespace AEO
