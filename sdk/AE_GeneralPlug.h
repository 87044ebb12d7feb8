// The host's general plug-in (AEGP) types shared by every suite family: the plug-in's identifier, memory handles
// and the opaque handles of the project's objects. Each suite family declares its function table in a header of
// its own.
#pragma once
#include "A.h"
#include "AE_Effect.h"

typedef A_long AEGP_PluginID;
// Whatever a general plug-in asked the host to hand back to it; effects register with none.
typedef struct _AEGP_GlobalRefcon* AEGP_GlobalRefcon;
typedef A_long AEGP_Index;
typedef A_long AEGP_InstalledEffectKey;
typedef A_long AEGP_KeyframeIndex;

// Memory handles: the host moves the block while it is unlocked, so a plug-in holds the handle and locks it to
// reach the bytes.
struct _Up_OpaqueMem;
typedef _Up_OpaqueMem** AEGP_MemHandle;
typedef A_u_long AEGP_MemSize;
typedef A_long AEGP_MemFlag;
enum {
  AEGP_MemFlag_NONE = 0,
  AEGP_MemFlag_CLEAR = 0x01,
  AEGP_MemFlag_QUIET = 0x02
};

// Opaque references to the host's objects. Which of them a plug-in must dispose of is the rule of the call that
// returned it.
typedef struct _AEGP_ProjectH* AEGP_ProjectH;
typedef struct _AEGP_ItemH* AEGP_ItemH;
typedef struct _AEGP_CompH* AEGP_CompH;
typedef struct _AEGP_FootageH* AEGP_FootageH;
typedef struct _AEGP_LayerH* AEGP_LayerH;
typedef struct _AEGP_EffectRefH* AEGP_EffectRefH;
typedef struct _AEGP_MaskRefH* AEGP_MaskRefH;
typedef struct _AEGP_StreamRefH* AEGP_StreamRefH;
typedef struct _AEGP_PersistentBlobH* AEGP_PersistentBlobH;
typedef struct _AEGP_MaskOutlineValH* AEGP_MaskOutlineValH;
typedef struct _AEGP_TextDocumentH* AEGP_TextDocumentH;
typedef struct _AEGP_TextOutlinesH* AEGP_TextOutlinesH;
typedef struct _AEGP_AddKeyframesInfoH* AEGP_AddKeyframesInfoH;
typedef struct _AEGP_MarkerVal* AEGP_MarkerValP;
typedef struct _AEGP_RenderOptionsH* AEGP_RenderOptionsH;
typedef struct _AEGP_FrameReceiptH* AEGP_FrameReceiptH;
typedef struct _AEGP_WorldH* AEGP_WorldH;

struct AEGP_ColorVal {
  A_FpLong alphaF, redF, greenF, blueF;
};
