// Host memory and the per-call context.
//
// Nearly all of the plug-in's heap data lives in host memory handles obtained through the handle callbacks of the
// call being handled. The entry point builds one aeLibInit per host call; AEMalloc and AEFree, and everything built
// on them, allocate through the innermost live context and yield nothing outside a call.
#pragma once
#include <cstddef>
#include <cstdint>

#include "AEGP_SuiteHandler.h"
#include "AE_Effect.h"

// The call block: one host handle per call, locked for its whole life.
struct aeLibData {
  PF_Handle handle;
  uint32_t sid;
  int32_t err;
  PF_InData* in_data;
  AEGP_SuiteHandler suites;
  int32_t pluginID;

  aeLibData(PF_InData* in, int32_t id);

  static uint32_t _sid;
};

class aeLibInit {
 public:
  aeLibInit(int cmd, int pluginID, PF_InData* in_data);
  ~aeLibInit();
  aeLibInit(const aeLibInit&) = delete;
  aeLibInit& operator=(const aeLibInit&) = delete;

  PF_InData* getInData() const;
  AEGP_SuiteHandler* getSuiteHandler() const;
  int getPluginID() const;
  int catchErr(int e);
  int popErr();

  aeLibInit* outer;
  aeLibInit* inner;
  aeLibData* data;
  int32_t cmd;
  const char* cmdName;

  static aeLibInit* _current;
};

extern int32_t g_PluginID;

// Name of a command code, or null outside 0..PF_Cmd_NUM_CMDS.
const char* aeCommandName(int cmd);

void* AEMalloc(unsigned long size);
void AEFree(void* p);
PF_Handle getHandle(void* p);
int64_t getAEAllocatedSize(char** handle);
void* AEAlignedAlloc(unsigned long size, unsigned long alignment);
void AEAlignedFree(void* p);

void setDebugDrawer(void (*drawer)(char const*));

// Root of the plug-in's heap objects: they live in AEMalloc blocks. Creating one without host memory yields null
// (the allocation does not throw, so no object is built).
class aeBase {
 public:
  virtual ~aeBase() = default;

  static void* operator new(size_t size) noexcept { return AEMalloc(size); }
  static void operator delete(void* p) noexcept { AEFree(p); }
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}
};
