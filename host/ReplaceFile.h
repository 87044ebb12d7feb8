// Writing a file without ever leaving a half-written one in its place: the content goes into a new file beside the
// target, which takes the target's name only once it is whole and on disk.
#pragma once
#include <functional>
#include <string>

namespace tsyhost {

// Writes the content of `path` through `write`, which is given the name of a new, empty file in the same folder.
// When write succeeds and the file is on disk, it is renamed over `path`, with the permissions the target had (or
// those a new file gets). On any failure that file is removed, the target is left as it was, and `error` says why.
bool replaceFile(const std::string& path, const std::function<bool(const std::string& temp, std::string& error)>& write,
                 std::string& error);

}  // namespace tsyhost
