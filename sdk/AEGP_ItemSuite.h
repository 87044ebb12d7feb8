// "AEGP Item Suite" version 13 (structure AEGP_ItemSuite8): project items, their names and sizes. Versions 7 and
// 10 answer the size and pixel-aspect calls from the same table.
#pragma once
#include "AE_GeneralPlug.h"

#define kAEGPItemSuite "AEGP Item Suite"
#define kAEGPItemSuiteVersion13 13
#define kAEGPItemSuiteVersion10 10
#define kAEGPItemSuiteVersion7 7

typedef A_long AEGP_ItemType;
enum {
  AEGP_ItemType_NONE = 0,
  AEGP_ItemType_FOLDER,
  AEGP_ItemType_COMP,
  AEGP_ItemType_SOLID_defunct,
  AEGP_ItemType_FOOTAGE
};

struct AEGP_ItemSuite8 {
  A_Err (*AEGP_GetItemType)(AEGP_ItemH itemH, AEGP_ItemType* item_typeP);
  // The item's name as UTF-16 in a new memory handle that the caller frees.
  A_Err (*AEGP_GetItemName)(AEGP_PluginID aegp_plugin_id, AEGP_ItemH itemH, AEGP_MemHandle* unicode_namePH);
  A_Err (*AEGP_GetItemID)(AEGP_ItemH itemH, A_long* item_idPL);
  A_Err (*AEGP_GetItemDimensions)(AEGP_ItemH itemH, A_long* widthPL, A_long* heightPL);
  A_Err (*AEGP_GetItemPixelAspectRatio)(AEGP_ItemH itemH, A_Ratio* pix_aspect_ratioPRt);
};
