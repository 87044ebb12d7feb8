// The host application's preferences folder, a query of the 64-bit Windows build only.
#pragma once
#include <string>

#include "SPBasic.h"

#if defined(_WIN64)
// The folder into out (empty when it could not be had); the result is the code of the first host call that
// failed, or 0.
int GetPrefsFolderPath(SPBasicSuite& basic, std::wstring& out);
#endif
