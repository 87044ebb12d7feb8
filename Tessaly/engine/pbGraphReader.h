// Reading a graph file (.pbg, XML) into a pbGraphInfo.
#pragma once
#include "pbGraphInfo.h"
#include "pbValueUnion.h"
#include "pbVariable.h"

// Fills target from the whole text of a graph file and parses every kernel it embeds. Returns 0, or 1 when the
// text is not a well-formed XML document (or nests elements absurdly deep) or has no graph element; on failure
// the target is left as it was.
int GenerateGraphInfoFromMemory(char const* xml, pbGraphInfo& target);

// The same for a file; 0 at once when skip is true, 1 when the file cannot be read.
int GenerateGraphInfo(char const* path, bool skip, pbGraphInfo& target);

// A parameter value written as a comma-separated list, read for the given type (see the graph file format).
pbValueUnion getCsvUnionValue(char const* text, pbVariable::pbVariableType type);
