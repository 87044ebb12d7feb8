/*
 * Keeps the host's settings in memory as sections of typed values and exposes them to plug-ins
 * through the persistent-data suite. The blob handle that getApplicationBlob hands out is the
 * active host's Settings object itself, and every suite function converts a blob back with open,
 * which refuses any other pointer. Getters take a fallback. When the key is missing they write
 * that fallback into the store first, so a later doesKeyExist or read finds it. Reading a key that
 * holds another kind fails with A_Err_PARAMETER. The same functions are registered as version 1
 * and, with the preferences folder query added, as version 3.
 */
#include "Settings.h"

#include <algorithm>
#include <cstring>

#include "AEGP_PersistentDataSuite.h"
#include "MemorySuite.h"
#include "SimHost.h"

namespace tsyhost {

void Settings::setString(const std::string& section, const std::string& key, const std::string& text) {
  // operator[] creates the section and the key when missing.
  Value& v = sections_[section][key];
  // Resetting the whole Value keeps no stale long, float or bytes from a previous kind under the
  // same key.
  v = Value();
  v.kind = Kind::Text;
  v.bytes = text;
}

void Settings::setLong(const std::string& section, const std::string& key, A_long value) {
  Value& v = sections_[section][key];
  v = Value();
  v.kind = Kind::Long;
  v.l = value;
}

void Settings::setFloat(const std::string& section, const std::string& key, A_FpLong value) {
  Value& v = sections_[section][key];
  v = Value();
  v.kind = Kind::Float;
  v.f = value;
}

void Settings::setData(const std::string& section, const std::string& key, const std::string& bytes) {
  Value& v = sections_[section][key];
  v = Value();
  v.kind = Kind::Data;
  v.bytes = bytes;
}

bool Settings::erase(const std::string& section, const std::string& key) {
  auto s = sections_.find(section);
  if (s == sections_.end() || !s->second.erase(key)) return false;
  // An emptied section is dropped, so getNumSections and getSectionKeyByIndex no longer see it.
  if (s->second.empty()) sections_.erase(s);
  return true;
}

const Settings::Value* Settings::find(const std::string& section, const std::string& key) const {
  auto s = sections_.find(section);
  if (s == sections_.end()) return nullptr;
  auto k = s->second.find(key);
  return k == s->second.end() ? nullptr : &k->second;
}

namespace {

// Returns null while no SimHost is active; getApplicationBlob then fails with A_Err_GENERIC.
Settings* settings() { return SimHost::active() ? &SimHost::active()->settings() : nullptr; }

// The blob handed out is the settings object itself; any other blob is refused.
Settings* open(AEGP_PersistentBlobH blob) {
  Settings* s = settings();
  return (s && blob == reinterpret_cast<AEGP_PersistentBlobH>(s)) ? s : nullptr;
}

// Copies a name into a caller's buffer of `size` bytes, cut to fit with its NUL.
void copyName(const std::string& name, A_long size, A_char* buf) {
  if (!buf || size <= 0) return;
  // The NUL takes one byte. With size 4 and name "hello", n is 3 and the buffer gets "hel"
  // followed by NUL.
  const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buf, name.data(), n);
  buf[n] = '\0';
}

// Sets *e to A_Err_PARAMETER for a refused blob, a null name, or a key stored as another kind. A
// missing key is not an error: it returns null with A_Err_NONE, and the caller applies its
// fallback.
const Settings::Value* lookup(Settings* s, const A_char* section, const A_char* key, Settings::Kind kind, A_Err* e) {
  *e = A_Err_NONE;
  if (!s || !section || !key) {
    *e = A_Err_PARAMETER;
    return nullptr;
  }
  const Settings::Value* v = s->find(section, key);
  if (v && v->kind != kind) *e = A_Err_PARAMETER;
  return *e ? nullptr : v;
}

A_Err getApplicationBlob(AEGP_PersistentBlobH* out) {
  if (!out) return A_Err_PARAMETER;
  *out = nullptr;
  Settings* s = settings();
  if (!s) return A_Err_GENERIC;
  // A refusal set by a test is returned as is, and *out stays null.
  if (s->blobRefusal()) return s->blobRefusal();
  *out = reinterpret_cast<AEGP_PersistentBlobH>(s);
  return A_Err_NONE;
}

A_Err getNumSections(AEGP_PersistentBlobH blob, A_long* n) {
  Settings* s = open(blob);
  if (!s || !n) return A_Err_PARAMETER;
  *n = static_cast<A_long>(s->sections().size());
  return A_Err_NONE;
}

A_Err getSectionKeyByIndex(AEGP_PersistentBlobH blob, A_long index, A_long size, A_char* buf) {
  Settings* s = open(blob);
  if (!s || index < 0 || static_cast<size_t>(index) >= s->sections().size()) return A_Err_PARAMETER;
  // Sections are kept in a std::map, so index follows name order. With sections "a" and "b", index
  // 1 names "b".
  copyName(std::next(s->sections().begin(), index)->first, size, buf);
  return A_Err_NONE;
}

A_Err doesKeyExist(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, A_Boolean* exists) {
  Settings* s = open(blob);
  if (!s || !section || !key || !exists) return A_Err_PARAMETER;
  *exists = s->find(section, key) != nullptr;
  return A_Err_NONE;
}

A_Err getNumKeys(AEGP_PersistentBlobH blob, const A_char* section, A_long* n) {
  Settings* s = open(blob);
  if (!s || !section || !n) return A_Err_PARAMETER;
  auto it = s->sections().find(section);
  *n = it == s->sections().end() ? 0 : static_cast<A_long>(it->second.size());
  return A_Err_NONE;
}

A_Err getValueKeyByIndex(AEGP_PersistentBlobH blob, const A_char* section, A_long index, A_long size, A_char* buf) {
  Settings* s = open(blob);
  if (!s || !section) return A_Err_PARAMETER;
  auto it = s->sections().find(section);
  if (it == s->sections().end() || index < 0 || static_cast<size_t>(index) >= it->second.size())
    return A_Err_PARAMETER;
  copyName(std::next(it->second.begin(), index)->first, size, buf);
  return A_Err_NONE;
}

A_Err getDataHandle(AEGP_PluginID, AEGP_PersistentBlobH blob, const A_char* section, const A_char* key,
                    AEGP_MemHandle fallback, AEGP_MemHandle* out) {
  if (!out) return A_Err_PARAMETER;
  *out = nullptr;
  A_Err e;
  const Settings::Value* v = lookup(open(blob), section, key, Settings::Kind::Data, &e);
  if (e) return e;
  if (!v) {
    // A missing key with no fallback handle is an error, and nothing is stored.
    if (!fallback) return A_Err_PARAMETER;
    PF_Handle f = reinterpret_cast<PF_Handle>(fallback);
    HandleHeap& heap = SimHost::active()->memHandles();
    // The fallback must be a live handle from the memory-suite heap; its full size is copied as
    // the stored bytes.
    if (!heap.isLive(f)) return A_Err_PARAMETER;
    open(blob)->setData(section, key, std::string(*f, heap.size(f)));
    // Looked up again because setData has just inserted the value that v should point at.
    v = open(blob)->find(section, key);
  }
  *out = newTextHandle(v->bytes, false);
  return *out ? A_Err_NONE : A_Err_ALLOC;
}

A_Err getData(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, A_u_long size,
              const void* fallback, void* buf) {
  A_Err e;
  const Settings::Value* v = lookup(open(blob), section, key, Settings::Kind::Data, &e);
  if (e) return e;
  if (!v) {
    if (!fallback) return A_Err_PARAMETER;
    open(blob)->setData(section, key, std::string(static_cast<const char*>(fallback), size));
    v = open(blob)->find(section, key);
  }
  // The stored length must equal size exactly, including a value just written from the fallback; a
  // smaller or larger buffer is refused.
  if (v->bytes.size() != size || !buf) return A_Err_PARAMETER;
  if (size) std::memcpy(buf, v->bytes.data(), size);
  return A_Err_NONE;
}

A_Err getString(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, const A_char* fallback,
                A_u_long size, A_char* buf, A_u_long* actual) {
  A_Err e;
  const Settings::Value* v = lookup(open(blob), section, key, Settings::Kind::Text, &e);
  if (e) return e;
  if (!v) {
    if (!fallback) return A_Err_PARAMETER;
    open(blob)->setString(section, key, fallback);
    v = open(blob)->find(section, key);
  }
  // actual counts the terminating NUL, so "abc" reports 4 even when buf is smaller.
  if (actual) *actual = static_cast<A_u_long>(v->bytes.size() + 1);
  if (buf && size > 0) {
    // Cut to fit, like copyName. With "abc" and size 2, buf gets "a" followed by NUL, and the call
    // still succeeds.
    const size_t n = std::min(v->bytes.size(), static_cast<size_t>(size - 1));
    std::memcpy(buf, v->bytes.data(), n);
    buf[n] = '\0';
  }
  return A_Err_NONE;
}

A_Err getLong(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, A_long fallback, A_long* out) {
  A_Err e;
  const Settings::Value* v = lookup(open(blob), section, key, Settings::Kind::Long, &e);
  if (e || !out) return e ? e : A_Err_PARAMETER;
  // v is null here, so *out takes the fallback, which has also just been stored.
  if (!v) open(blob)->setLong(section, key, fallback);
  *out = v ? v->l : fallback;
  return A_Err_NONE;
}

A_Err getFpLong(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, A_FpLong fallback,
                A_FpLong* out) {
  A_Err e;
  const Settings::Value* v = lookup(open(blob), section, key, Settings::Kind::Float, &e);
  if (e || !out) return e ? e : A_Err_PARAMETER;
  if (!v) open(blob)->setFloat(section, key, fallback);
  *out = v ? v->f : fallback;
  return A_Err_NONE;
}

// Setters replace whatever the key held, of any kind.
bool writable(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key) {
  return open(blob) && section && key;
}

A_Err setDataHandle(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, AEGP_MemHandle value) {
  PF_Handle h = reinterpret_cast<PF_Handle>(value);
  if (!writable(blob, section, key) || !h || !SimHost::active()->memHandles().isLive(h)) return A_Err_PARAMETER;
  open(blob)->setData(section, key, std::string(*h, SimHost::active()->memHandles().size(h)));
  return A_Err_NONE;
}

A_Err setData(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, A_u_long size, const void* data) {
  // Zero bytes with null data are accepted and store an empty value.
  if (!writable(blob, section, key) || (size && !data)) return A_Err_PARAMETER;
  open(blob)->setData(section, key, std::string(static_cast<const char*>(data), size));
  return A_Err_NONE;
}

A_Err setString(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, const A_char* text) {
  if (!writable(blob, section, key) || !text) return A_Err_PARAMETER;
  open(blob)->setString(section, key, text);
  return A_Err_NONE;
}

A_Err setLong(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, A_long value) {
  if (!writable(blob, section, key)) return A_Err_PARAMETER;
  open(blob)->setLong(section, key, value);
  return A_Err_NONE;
}

A_Err setFpLong(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, A_FpLong value) {
  if (!writable(blob, section, key)) return A_Err_PARAMETER;
  open(blob)->setFloat(section, key, value);
  return A_Err_NONE;
}

A_Err deleteEntry(AEGP_PersistentBlobH blob, const A_char* section, const A_char* key) {
  if (!writable(blob, section, key)) return A_Err_PARAMETER;
  // Deleting a key that does not exist is reported as A_Err_PARAMETER.
  return open(blob)->erase(section, key) ? A_Err_NONE : A_Err_PARAMETER;
}

A_Err getPrefsDirectory(AEGP_MemHandle* out) {
  if (!out) return A_Err_PARAMETER;
  Settings& s = SimHost::active()->settings();
  // Counted before the handle is made, so a failed allocation is still counted.
  ++s.prefsDirectoryQueries;
  std::u16string text = s.prefsDirectory;
  if (s.prefsDirectoryTerminated) text.push_back(u'\0');
  *out = newTextHandle(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2), false);
  return *out ? A_Err_NONE : A_Err_ALLOC;
}

const AEGP_PersistentDataSuite1 kPersistentDataSuite1 = {
    getApplicationBlob, getNumSections, getSectionKeyByIndex, doesKeyExist,  getNumKeys,  getValueKeyByIndex,
    getDataHandle,      getData,        getString,            getLong,       getFpLong,   setDataHandle,
    setData,            setString,      setLong,              setFpLong,     deleteEntry};

// Starts from the version-1 table's functions and adds the preferences folder query.
const AEGP_PersistentDataSuite3 kPersistentDataSuite3 = {kPersistentDataSuite1, getPrefsDirectory};

}  // namespace

void registerPersistentDataSuite(SuiteRegistry& registry) {
  registry.add(kAEGPPersistentDataSuite, kAEGPPersistentDataSuiteVersion1, &kPersistentDataSuite1);
  registry.add(kAEGPPersistentDataSuite, kAEGPPersistentDataSuiteVersion3, &kPersistentDataSuite3);
}

}  // namespace tsyhost
