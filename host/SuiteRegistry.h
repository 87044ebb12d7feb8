// The host's basic suite: a registry of function tables keyed by (name, version) that counts every acquisition and
// release, and can withhold a suite or refuse its nth acquisition.
#pragma once
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SPBasic.h"

namespace tsyhost {

class SuiteRegistry {
 public:
  SuiteRegistry();
  ~SuiteRegistry();
  SuiteRegistry(const SuiteRegistry&) = delete;
  SuiteRegistry& operator=(const SuiteRegistry&) = delete;

  // The basic suite handed to the plug-in. Its functions reach this registry while it is the active one.
  SPBasicSuite* basic() { return &basic_; }

  void add(const std::string& name, int version, const void* table);
  // The table added under (name, version), null for none; not counted as an acquisition. A test copies it to make a
  // host that answers one function differently, and adds the copy in its place.
  const void* table(const std::string& name, int version) const;
  template <class S>
  S copyOf(const std::string& name, int version) const {
    return *static_cast<const S*>(table(name, version));
  }
  void withhold(const std::string& name, int version, bool withheld = true);
  void failNthAcquire(const std::string& name, int version, int n);

  int acquired(const std::string& name, int version) const;
  int released(const std::string& name, int version) const;
  // The most recent successful releases in order (at most kReleaseLogSize), as "name vN". They are kept in a fixed
  // ring that allocates nothing, so the record neither grows nor shapes the heap of a host that renders for hours.
  static constexpr size_t kReleaseLogSize = 256;
  std::vector<std::string> releaseLog() const;
  // Suites acquired more often than released; empty when balanced.
  std::string imbalanceReport() const;

  SPErr acquire(const char* name, int32_t version, const void** suite);
  SPErr release(const char* name, int32_t version);

  static SuiteRegistry* active() { return active_; }

 private:
  struct Entry {
    const void* table = nullptr;
    bool withheld = false;
    int failAt = 0;
    int acquired = 0;
    int released = 0;
  };
  typedef std::pair<std::string, int> Key;

  std::map<Key, Entry> entries_;
  int unknownReleases_ = 0;
  struct Release {
    char name[64];
    int32_t version;
  };
  std::array<Release, kReleaseLogSize> releases_{};
  size_t releaseCount_ = 0;
  SPBasicSuite basic_;
  SuiteRegistry* previous_;
  static SuiteRegistry* active_;
};

}  // namespace tsyhost
