/*
 * Wraps the host application's persistent settings blob, which is fetched once in the constructor.
 * Each method passes that blob, together with a section and key, to the matching suite call.
 * Counts start at -1, so a failed call can be told apart from an empty section. The aeString form
 * of getString reads a value of any length in two passes over the overload that fills a buffer.
 */
#include "AEO_PersistentData.h"

#include <cstring>

namespace AEO {

typedef AEGP_PersistentDataSuite1 S;

PersistentData::PersistentData(SPBasicSuite& basic) : blob_(nullptr), data_(basic) {
  hostCall(data_, &S::AEGP_GetApplicationBlob, &blob_);
}

A_long PersistentData::getNumSections() const {
  // -1 stays when the blob could not be opened or the call fails.
  A_long n = -1;
  hostCall(data_, &S::AEGP_GetNumSections, blob_, &n);
  return n;
}

void PersistentData::getSectionKeyByIndex(int index, int bufSize, char* buf) const {
  hostCall(data_, &S::AEGP_GetSectionKeyByIndex, blob_, index, bufSize, buf);
}

A_Boolean PersistentData::doesKeyExist(char const* section, char const* key) const {
  A_Boolean exists = false;
  hostCall(data_, &S::AEGP_DoesKeyExist, blob_, section, key, &exists);
  return exists;
}

A_long PersistentData::getNumKeys(char const* section) const {
  A_long n = -1;
  hostCall(data_, &S::AEGP_GetNumKeys, blob_, section, &n);
  return n;
}

void PersistentData::getValueKeyByIndex(char const* section, int index, int bufSize, char* buf) const {
  hostCall(data_, &S::AEGP_GetValueKeyByIndex, blob_, section, index, bufSize, buf);
}

void PersistentData::getString(char const* section, char const* key, char const* fallback, unsigned int bufSize,
                               char* buf, unsigned int* outSize) const {
  hostCall(data_, &S::AEGP_GetString, blob_, section, key, fallback, bufSize, buf, outSize);
}

aeString PersistentData::getString(char const* section, char const* key) const {
  // Probe for the size first, then read into storage of exactly that size.
  char probe[4];
  unsigned int size = 0;
  // Four bytes are enough here: this pass only learns the full size through size.
  getString(section, key, nullptr, sizeof probe, probe, &size);
  aeString text;
  if (err) return text;
  // size counts the terminating NUL; for example, "abc" reports 4, so the string gets room for the
  // whole text and its NUL.
  text.assign(size, '\0');
  getString(section, key, nullptr, size, &text[0], &size);
  // Trims at the first NUL, which drops the terminator: the 4 characters read for "abc" become 3.
  text.resize(strnlen(text.data(), text.size()));
  return text;
}

A_long PersistentData::getLong(char const* section, char const* key, int fallback) const {
  // Starts at the fallback, so a failed call still yields it.
  A_long value = fallback;
  hostCall(data_, &S::AEGP_GetLong, blob_, section, key, fallback, &value);
  return value;
}

void PersistentData::setLong(char const* section, char const* key, int value) {
  hostCall(data_, &S::AEGP_SetLong, blob_, section, key, value);
}

}  // namespace AEO
