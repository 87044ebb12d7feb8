#include "Relinking.h"

#include "AEO_PersistentData.h"
#include "FileAccess.h"
#include "GlobalData.h"
#include "_JST_FileSys.h"

namespace {

typedef _JST::String<aeAllocator> String;
typedef _JST::Array<aeAllocator> Array;
typedef _JST::File<aeAllocator> File;
typedef _JST::Folder<aeAllocator> Folder;

// Depth first: a folder's own files before its subfolders, the first match in that order wins. A match is an entry
// of that name that loading would take; a FIFO, a device or a file too large to be a kernel is passed over, so
// that it never replaces the saved path.
class _Traverser {
 public:
  int maxDepth = 2;

  bool _searchFile(const Folder& folder, char const* name, int depth, aeString& result) const {
    const Array files = folder.getFiles();
    for (unsigned long i = 0; i < files.length(); ++i) {
      const File file(files[i]);
      if (file.name() == name && isLoadableFile(files[i].c_str())) {
        result = files[i].c_str();
        return true;
      }
    }
    if (depth >= maxDepth) return false;
    const Array folders = folder.getFolders();
    for (unsigned long i = 0; i < folders.length(); ++i) {
      // A link could lead out of the root folder, or round in a circle.
      if (isSymbolicLink(folders[i].c_str())) continue;
      const Folder sub(folders[i]);
      if (sub.exists() && _searchFile(sub, name, depth + 1, result)) return true;
    }
    return false;
  }
};

}  // namespace

void relinkMissingFile(SPBasicSuite& basic, aeString& filepath) {
  if (filepath.empty()) return;
  const File saved{String(filepath.c_str())};
  if (saved.exists()) return;
  const aeString root =
      AEO::PersistentData(basic).getString(GlobalData::kSettingsSection, GlobalData::kRootFolderKey);
  if (root.empty()) return;
  const Folder rootFolder{String(root.c_str())};
  if (!rootFolder.exists()) return;
  const String name = saved.name();
  aeString found;
  if (_Traverser()._searchFile(rootFolder, name.c_str(), 0, found)) filepath = found;
}
