// AEO::PersistentData: the host application's settings store, borrowed for the wrapper's life.
#pragma once
#include "AEGP_PersistentDataSuite.h"
#include "AEO_Base.h"
#include "aeString.h"
#if defined(_WIN64)
#include <string>
#endif

AEO_SUITE(AEGP_PersistentDataSuite1, kAEGPPersistentDataSuite, kAEGPPersistentDataSuiteVersion1)
AEO_SUITE(AEGP_PersistentDataSuite3, kAEGPPersistentDataSuite, kAEGPPersistentDataSuiteVersion3)

namespace AEO {

class PersistentData : public ObjectBase {
 public:
  // Opens the application's blob; a failure stays pending in `err`.
  explicit PersistentData(SPBasicSuite& basic);
  PersistentData(const PersistentData&) = delete;
  PersistentData& operator=(const PersistentData&) = delete;

  A_long getNumSections() const;
  void getSectionKeyByIndex(int index, int bufSize, char* buf) const;
  A_Boolean doesKeyExist(char const* section, char const* key) const;
  A_long getNumKeys(char const* section) const;
  void getValueKeyByIndex(char const* section, int index, int bufSize, char* buf) const;
  // The text into the caller's buffer, its size with the terminating NUL into *outSize.
  void getString(char const* section, char const* key, char const* fallback, unsigned int bufSize, char* buf,
                 unsigned int* outSize) const;
  // The whole text, however long; empty when there is none.
  aeString getString(char const* section, char const* key) const;
  A_long getLong(char const* section, char const* key, int fallback) const;
  void setLong(char const* section, char const* key, int value);

#if defined(_WIN64)
  // The host application's preferences folder (UTF-16); empty when no path could be had.
  std::wstring getPrefsDirectory();
#endif

 private:
  AEGP_PersistentBlobH blob_;
#if defined(_WIN64)
  // The 64-bit Windows build takes version 3, the one that can name the preferences folder.
  Suite<AEGP_PersistentDataSuite3> data_;
#else
  Suite<AEGP_PersistentDataSuite1> data_;
#endif
};

}  // namespace AEO
