// A folder of one's own for files that live only as long as a test or a report: made fresh under the system's
// temporary folder (TMPDIR where it is set, as std::filesystem::temp_directory_path reads it), readable by its
// owner only, and removed with everything in it when the object goes.
#pragma once
#include <string>

namespace tsyhost {

class TempFolder {
 public:
  // A new folder named prefix followed by a unique suffix; path() is empty when none could be made.
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  bool made() const { return !path_.empty(); }

 private:
  std::string path_;
};

}  // namespace tsyhost
