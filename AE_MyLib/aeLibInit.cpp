/*
 * Tracks the host calls in progress and gives them host memory. Each aeLibInit links itself in as
 * the innermost context through _current, outer and inner, and, when its call brings handle
 * callbacks, places an aeLibData in a locked host handle that the destructor disposes of.
 * AEMalloc, AEFree and the aligned forms draw on the innermost context's callbacks and keep a
 * pointer-sized header in front of each block.
 */
#include "aeLibInit.h"

#include <cstring>
#include <new>

aeLibInit* aeLibInit::_current = nullptr;
uint32_t aeLibData::_sid = 0;
int32_t g_PluginID = 0;

namespace {

const char* const kCommandNames[PF_Cmd_NUM_CMDS + 1] = {
    "PF_Cmd_ABOUT",           "PF_Cmd_GLOBAL_SETUP",
    "PF_Cmd_UNUSED_0",        "PF_Cmd_GLOBAL_SETDOWN",
    "PF_Cmd_PARAMS_SETUP",    "PF_Cmd_SEQUENCE_SETUP",
    "PF_Cmd_SEQUENCE_RESETUP", "PF_Cmd_SEQUENCE_FLATTEN",
    "PF_Cmd_SEQUENCE_SETDOWN", "PF_Cmd_DO_DIALOG",
    "PF_Cmd_FRAME_SETUP",     "PF_Cmd_RENDER",
    "PF_Cmd_FRAME_SETDOWN",   "PF_Cmd_USER_CHANGED_PARAM",
    "PF_Cmd_UPDATE_PARAMS_UI", "PF_Cmd_EVENT",
    "PF_Cmd_GET_EXTERNAL_DEPENDENCIES", "PF_Cmd_COMPLETELY_GENERAL",
    "PF_Cmd_QUERY_DYNAMIC_FLAGS", "PF_Cmd_AUDIO_RENDER",
    "PF_Cmd_AUDIO_SETUP",     "PF_Cmd_AUDIO_SETDOWN",
    "PF_Cmd_ARBITRARY_CALLBACK", "PF_Cmd_SMART_PRE_RENDER",
    "PF_Cmd_SMART_RENDER",    "PF_Cmd_RESERVED1",
    "PF_Cmd_RESERVED2",       "PF_Cmd_NUM_CMDS",
};

// The header in front of each block: the handle for AEMalloc, the raw pointer for AEAlignedAlloc.
constexpr unsigned long W = sizeof(void*);

void ___defaultMessageDrawer(char const*) {}
void (*___messageDrawer)(char const*) = ___defaultMessageDrawer;

// The handle callbacks of a call, or null when the call brought none.
const PF_UtilCallbacks* utilsOf(const PF_InData* in) { return in ? in->utils : nullptr; }

const PF_UtilCallbacks* currentUtils() {
  const aeLibInit* ctx = aeLibInit::_current;
  return (ctx && ctx->data) ? utilsOf(ctx->data->in_data) : nullptr;
}

}  // namespace

const char* aeCommandName(int cmd) { return (cmd >= 0 && cmd <= PF_Cmd_NUM_CMDS) ? kCommandNames[cmd] : nullptr; }

aeLibData::aeLibData(PF_InData* in, int32_t id)
    : handle(nullptr), sid(_sid++), err(0), in_data(in), suites(in->pica_basicP), pluginID(id) {}

// The basic-suite test throws before _current is touched, so a refused call leaves the chain as it
// was; a missing handle callback or failed handle only leaves data null, and the context still
// links in, its getters returning null or 0.
aeLibInit::aeLibInit(int cmd_, int pluginID, PF_InData* in_data)
    : outer(nullptr), inner(nullptr), data(nullptr), cmd(cmd_), cmdName(aeCommandName(cmd_)) {
  g_PluginID = pluginID;
  if (in_data) {
    // A call without a basic suite cannot load host suites; refuse it before any host memory is taken, so the
    // thrown code leaves nothing behind.
    if (!in_data->pica_basicP || !in_data->pica_basicP->AcquireSuite || !in_data->pica_basicP->ReleaseSuite)
      throw static_cast<int>(PF_Err_BAD_CALLBACK_PARAM);
    const PF_UtilCallbacks* u = utilsOf(in_data);
    if (u && u->host_new_handle && u->host_lock_handle && u->host_dispose_handle) {
      PF_Handle h = u->host_new_handle(sizeof(aeLibData));
      if (h) {
        void* p = u->host_lock_handle(h);
        if (!p) {
          u->host_dispose_handle(h);
        } else {
          // The object lives inside the locked handle itself, which stays locked until the
          // destructor.
          data = new (p) aeLibData(in_data, pluginID);
          data->handle = h;
        }
      }
    }
  }
  outer = _current;
  if (outer) outer->inner = this;
  _current = this;
}

// Unlinks from anywhere in the chain, so contexts need not end in reverse order; only the
// innermost one moves _current.
aeLibInit::~aeLibInit() {
  if (inner)
    inner->outer = outer;
  else
    _current = outer;
  if (outer) outer->inner = inner;
  if (data) {
    // Handle and in_data are read out first because the handle holds the object being destroyed.
    PF_Handle h = data->handle;
    PF_InData* in = data->in_data;
    data->~aeLibData();
    in->utils->host_dispose_handle(h);
    data = nullptr;
  }
}

PF_InData* aeLibInit::getInData() const { return data ? data->in_data : nullptr; }
AEGP_SuiteHandler* aeLibInit::getSuiteHandler() const { return data ? &data->suites : nullptr; }
int aeLibInit::getPluginID() const { return data ? data->pluginID : 0; }

// Bits accumulate: from 0, catchErr(2) then catchErr(4) returns 6. Without data nothing is kept
// and 0 comes back.
int aeLibInit::catchErr(int e) {
  if (!data) return 0;
  data->err |= e;
  return data->err;
}

int aeLibInit::popErr() {
  if (!data) return 0;
  int e = data->err;
  data->err = 0;
  return e;
}

// With 8-byte pointers, 100 bytes take a 108-byte handle whose first 8 bytes hold the handle, and
// the address after them is returned; the 32-bit test keeps size + W within the host's count.
void* AEMalloc(unsigned long size) {
  const PF_UtilCallbacks* u = currentUtils();
  if (!u || !u->host_new_handle || !u->host_lock_handle || !u->host_dispose_handle) return nullptr;
  if (size > static_cast<unsigned long>(UINT32_MAX) - W) return nullptr;  // the host measures handles in 32 bits
  PF_Handle h = u->host_new_handle(static_cast<A_u_long>(size + W));
  if (!h) return nullptr;
  char* p = static_cast<char*>(u->host_lock_handle(h));
  if (!p) {
    u->host_dispose_handle(h);
    return nullptr;
  }
  std::memcpy(p, &h, W);
  return p + W;
}

// Uses the callbacks of whichever context is innermost now; with none live, nothing is freed.
void AEFree(void* p) {
  const PF_UtilCallbacks* u = currentUtils();
  if (!u || !p) return;
  PF_Handle h = getHandle(p);
  if (u->host_unlock_handle) u->host_unlock_handle(h);
  if (u->host_dispose_handle) u->host_dispose_handle(h);
}

// Valid only for AEMalloc blocks: in front of an AEAlignedAlloc block sits the raw pointer, not a
// handle.
PF_Handle getHandle(void* p) {
  PF_Handle h = nullptr;
  if (p) std::memcpy(&h, static_cast<char*>(p) - W, W);
  return h;
}

int64_t getAEAllocatedSize(char** handle) {
  const PF_UtilCallbacks* u = currentUtils();
  if (!u || !u->host_get_handle_size || !handle) return 0;
  return static_cast<int64_t>(u->host_get_handle_size(handle));
}

void* AEAlignedAlloc(unsigned long size, unsigned long a) {
  // a must be a nonzero power of two. raw + W is rounded up to a multiple of a (the mask is -a):
  // with a = 16, W = 8 and raw at 0x1008, aligned is 0x1010, and its 8 bytes before hold raw.
  if (a == 0 || (a & (a - 1)) != 0) return nullptr;
  if (size > static_cast<unsigned long>(-1) - a - W) return nullptr;
  char* raw = static_cast<char*>(AEMalloc(size + a + W - 1));
  if (!raw) return nullptr;
  uintptr_t q = (reinterpret_cast<uintptr_t>(raw) + a + W - 1) & (~static_cast<uintptr_t>(a) + 1);
  char* aligned = reinterpret_cast<char*>(q);
  std::memcpy(aligned - W, &raw, W);
  return aligned;
}

void AEAlignedFree(void* q) {
  if (!q) return;
  char* raw = nullptr;
  std::memcpy(&raw, static_cast<char*>(q) - W, W);
  AEFree(raw);
}

void setDebugDrawer(void (*drawer)(char const*)) { ___messageDrawer = drawer ? drawer : ___defaultMessageDrawer; }
