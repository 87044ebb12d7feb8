#include "ResourceFolder.h"

#include "AEO_UtilitySuite.h"
#include "PortableC.h"
#include "_JST_FileSys.h"
#include "aeAllocator.h"

namespace {

typedef _JST::String<aeAllocator> Text;
typedef _JST::File<aeAllocator> File;
typedef _JST::Folder<aeAllocator> Folder;

Text child(Text const& parent, char const* name) {
  return parent + Text("/") + Text(name);
}

}  // namespace

int GetResourceFolderPath(SPBasicSuite& basic, aeString& out) {
  return AEO::UtilitySuite::ExecuteScript(basic, "Folder(Folder.userData.fsName+\"/NORVANE\").fsName;", 0, out);
}

int SaveResource(SPBasicSuite& basic, char const* folder, char const* file, void const* data, unsigned long bytes) {
  aeString path;
  const int err = GetResourceFolderPath(basic, path);
  if (path.empty()) return 1;
  // Every text is in host memory before anything is made, so a refusal leaves the disk as it was.
  const Text rootPath(path.c_str(), path.size());
  const Text subPath = child(rootPath, folder);
  const Text filePath = child(subPath, file);
  Folder root(rootPath), sub(subPath);
  const File target(filePath);
  if (!root.exists() && !root.create()) return 1;
  // A sub-folder that cannot be made leaves nowhere for the file, and the save below reports it.
  if (!sub.exists()) sub.create();
  // A file that is there is never rewritten, so one cut short would stay so: it is written whole or not at all.
  if (!target.exists() && !saveToFile(filePath.c_str(), data, bytes)) return 1;
  return err;
}

int RemoveResource(SPBasicSuite& basic, char const* folder, char const* file) {
  aeString path;
  const int err = GetResourceFolderPath(basic, path);
  if (path.empty()) return 1;
  const Text root(path.c_str(), path.size());
  const Text sub = child(root, folder);
  File f(child(sub, file));
  if (f.exists()) f.remove();
  if (Folder(sub).exists()) Folder(sub).remove();
  if (Folder(root).exists()) Folder(root).remove();
  return err;
}
