/*
 * Holds the suite tables the host offers and counts every acquisition and release per name and
 * version. The SPBasicSuite built in the constructor forwards acquire and release to whichever
 * registry is active when it is called, and a registry restores the previous one on destruction.
 * Tests can withhold a suite or make one of its acquisitions fail. Releases beyond the
 * acquisitions are counted apart, and a ring buffer keeps the most recent releases.
 * imbalanceReport lists every entry whose counts differ.
 */
#include "SuiteRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace tsyhost {

SuiteRegistry* SuiteRegistry::active_ = nullptr;

namespace {

SPErr acquireSuite(const char* name, int32_t version, const void** suite) {
  SuiteRegistry* r = SuiteRegistry::active();
  // Nulled first, so a failed acquisition leaves no stale table for the caller.
  if (suite) *suite = nullptr;
  return (r && name && suite) ? r->acquire(name, version, suite) : kSPSuiteNotFoundError;
}

SPErr releaseSuite(const char* name, int32_t version) {
  SuiteRegistry* r = SuiteRegistry::active();
  return (r && name) ? r->release(name, version) : kSPSuiteNotFoundError;
}

SPBoolean isEqual(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

SPErr allocateBlock(size_t size, void** block) {
  *block = std::malloc(size ? size : 1);
  return *block ? kSPNoError : 1;
}

SPErr freeBlock(void* block) {
  std::free(block);
  return kSPNoError;
}

SPErr reallocateBlock(void* block, size_t newSize, void** newblock) {
  *newblock = std::realloc(block, newSize ? newSize : 1);
  return *newblock ? kSPNoError : 1;
}

SPErr undefined() { return kSPNoError; }

}  // namespace

SuiteRegistry::SuiteRegistry() : previous_(active_) {
  basic_ = SPBasicSuite{acquireSuite, releaseSuite, isEqual, allocateBlock, freeBlock, reallocateBlock, undefined};
  active_ = this;
}

SuiteRegistry::~SuiteRegistry() { active_ = previous_; }

void SuiteRegistry::add(const std::string& name, int version, const void* table) {
  // operator[] keeps the counts and flags of an entry that withhold or failNthAcquire created
  // first.
  entries_[Key(name, version)].table = table;
}

const void* SuiteRegistry::table(const std::string& name, int version) const {
  auto it = entries_.find(Key(name, version));
  return it == entries_.end() ? nullptr : it->second.table;
}

void SuiteRegistry::withhold(const std::string& name, int version, bool withheld) {
  // May create an entry without a table, which acquire refuses until add gives it one.
  entries_[Key(name, version)].withheld = withheld;
}

void SuiteRegistry::failNthAcquire(const std::string& name, int version, int n) {
  entries_[Key(name, version)].failAt = n;
}

int SuiteRegistry::acquired(const std::string& name, int version) const {
  auto it = entries_.find(Key(name, version));
  return it == entries_.end() ? 0 : it->second.acquired;
}

int SuiteRegistry::released(const std::string& name, int version) const {
  auto it = entries_.find(Key(name, version));
  return it == entries_.end() ? 0 : it->second.released;
}

SPErr SuiteRegistry::acquire(const char* name, int32_t version, const void** suite) {
  auto it = entries_.find(Key(name, version));
  // A missing table or a withheld suite is refused before the countdown, so these refusals do not
  // use it up.
  if (it == entries_.end() || !it->second.table || it->second.withheld) return kSPSuiteNotFoundError;
  Entry& e = it->second;
  // Counts down on each acquisition. With n 3, the first two succeed and the third fails; after
  // that failAt is zero and acquisitions succeed again. The failed one is not counted as acquired.
  if (e.failAt && --e.failAt == 0) return kSPSuiteNotFoundError;
  ++e.acquired;
  *suite = e.table;
  return kSPNoError;
}

SPErr SuiteRegistry::release(const char* name, int32_t version) {
  auto it = entries_.find(Key(name, version));
  // A release with no matching acquisition, including an extra release of a balanced suite, is
  // counted as unknown and does not change the entry.
  if (it == entries_.end() || it->second.released >= it->second.acquired) {
    ++unknownReleases_;
    return kSPSuiteNotFoundError;
  }
  ++it->second.released;
  Release& r = releases_[releaseCount_++ % kReleaseLogSize];
  // snprintf cuts a long name to the buffer and always ends it with NUL.
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.version = version;
  return kSPNoError;
}

std::vector<std::string> SuiteRegistry::releaseLog() const {
  std::vector<std::string> log;
  const size_t kept = std::min(releaseCount_, kReleaseLogSize);
  // Only the last kReleaseLogSize releases survive. With that many slots plus two releases, the
  // first two are gone and the rest come back oldest first.
  for (size_t i = releaseCount_ - kept; i < releaseCount_; ++i) {
    const Release& r = releases_[i % kReleaseLogSize];
    log.push_back(std::string(r.name) + " v" + std::to_string(r.version));
  }
  return log;
}

std::string SuiteRegistry::imbalanceReport() const {
  std::ostringstream os;
  // Entries are visited in name and version order, so the report is the same on each call for the
  // same counts.
  for (auto& kv : entries_)
    if (kv.second.acquired != kv.second.released)
      os << "\"" << kv.first.first << "\" v" << kv.first.second << ": acquired " << kv.second.acquired
         << ", released " << kv.second.released << "; ";
  if (unknownReleases_) os << unknownReleases_ << " release(s) without an acquisition";
  return os.str();
}

}  // namespace tsyhost
