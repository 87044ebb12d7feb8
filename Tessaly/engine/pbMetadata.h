// The header shared by kernels and graphs.
#pragma once
#include <cstdint>

#include "aeString.h"
#include "pbVariable.h"

// Header fields shared by kernels and graphs. Name, namespace and vendor are 32-byte fields that
// pbCopyName cuts to 31 characters, and null text empties the description. The destructor is
// virtual because pbKernelInfo derives from this.
class pbMetadata {
 public:
  pbMetadata() = default;
  pbMetadata(const pbMetadata&) = default;
  pbMetadata& operator=(const pbMetadata&) = default;
  virtual ~pbMetadata() = default;

  void setName(char const* text) { pbCopyName(name, text); }
  void setNameSpace(char const* text) { pbCopyName(nameSpace, text); }
  void setVendor(char const* text) { pbCopyName(vendor, text); }
  void setDescription(char const* text) { description = text ? text : ""; }

  char name[32] = {};
  int32_t languageVersion = 0;
  char nameSpace[32] = {};
  char vendor[32] = {};
  int32_t version = 0;
  aeString description;
};
