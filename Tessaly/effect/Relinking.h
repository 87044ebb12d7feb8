// Finding a moved kernel or graph file again: by its name, under the root folder the user configured.
#pragma once
#include "SPBasic.h"
#include "aeString.h"

// When no file exists at filepath, looks for one of the same name under the "rootFolder" setting, in the root and
// in folders up to two levels below it, and when found makes filepath its path. An empty path is left alone.
void relinkMissingFile(SPBasicSuite& basic, aeString& filepath);
