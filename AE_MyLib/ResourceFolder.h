// Small files of the plug-in in a per-user resource folder, "NORVANE" inside the host's per-user application-data
// folder, kept in named sub-folders. Each call asks the host's script engine where that folder is; the calls
// return the script call's code, or 1 when the folder's path is unknown or, for a save, nothing could be saved.
#pragma once
#include "SPBasic.h"
#include "aeString.h"

// The folder's platform path, whether or not it exists; `out` is left as it is when the script gives no text.
int GetResourceFolderPath(SPBasicSuite& basic, aeString& out);
// Writes the bytes to the named file of the sub-folder, making the folders as needed. A file that is there
// already is left untouched. The file appears only once it holds every byte (see saveToFile); a save that fails
// leaves none and returns 1 (a folder that cannot be made, a write cut short), and host memory refused leaves the
// folders as they were too.
int SaveResource(SPBasicSuite& basic, char const* folder, char const* file, void const* data, unsigned long bytes);
// Deletes the file, then the sub-folder and the resource folder when each has become empty.
int RemoveResource(SPBasicSuite& basic, char const* folder, char const* file);
