/*
 * Wraps a borrowed project item. The constructor reads the item's dimensions once into width and
 * height, which stay 0 if that call fails. The name and the pixel aspect ratio are asked of the
 * host on each call.
 */
#include "AEO_Item.h"

namespace AEO {

Item::Item(SPBasicSuite& basic, AEGP_ItemH item) : item_(item), itemSuite_(basic) {
  A_long w = 0, h = 0;
  if (hostCall(itemSuite_, &AEGP_ItemSuite8::AEGP_GetItemDimensions, item_, &w, &h)) {
    width = w;
    height = h;
  }
}

AEGP_MemHandle Item::GetName() const {
  AEGP_MemHandle name = nullptr;
  hostCall(itemSuite_, &AEGP_ItemSuite8::AEGP_GetItemName, g_PluginID, item_, &name);
  return name;
}

A_Ratio Item::GetPixelAspectRatio() const {
  A_Ratio r{0, 1};
  if (!hostCall(itemSuite_, &AEGP_ItemSuite8::AEGP_GetItemPixelAspectRatio, item_, &r)) return A_Ratio{0, 1};
  return r;
}

}  // namespace AEO
