#include "PrefsFolder.h"

#if defined(_WIN64)
#include "AEO_Memory.h"
#include "AEO_PersistentData.h"

namespace AEO {

std::wstring PersistentData::getPrefsDirectory() {
  std::wstring path;
  AEGP_MemHandle handle = nullptr;
  hostCall(data_, &AEGP_PersistentDataSuite3::AEGP_GetPrefsDirectory, &handle);
  if (!handle) return path;
  // The wrapper frees the handle whatever happens below.
  Memory text(const_cast<SPBasicSuite&>(data_.basic()), handle);
  const unsigned int units = text.GetSize() / sizeof(A_UTF16Char);
  if (const A_UTF16Char* p = static_cast<const A_UTF16Char*>(text.Lock())) {
    // A host text without its zero unit ends at the end of its handle.
    for (unsigned int i = 0; i < units && p[i]; ++i) path.push_back(static_cast<wchar_t>(p[i]));
    text.Unlock();
  }
  if (!err) err = text.err;
  if (err) path.clear();
  return path;
}

}  // namespace AEO

int GetPrefsFolderPath(SPBasicSuite& basic, std::wstring& out) {
  AEO::PersistentData data(basic);
  out = data.getPrefsDirectory();
  return data.err;
}
#endif
