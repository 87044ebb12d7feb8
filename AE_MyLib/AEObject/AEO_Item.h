// AEO::Item: one project item, borrowed. Its size is read when the wrapper is built.
#pragma once
#include "AEO_Base.h"
#include "AEO_ProjectSuites.h"

namespace AEO {

class Item : public ObjectBase {
 public:
  Item(SPBasicSuite& basic, AEGP_ItemH item);
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  // The item's name as UTF-16 in a new memory handle that the caller frees (an AEO::Memory does).
  AEGP_MemHandle GetName() const;
  A_Ratio GetPixelAspectRatio() const;

  A_long width = 0;
  A_long height = 0;

 private:
  AEGP_ItemH item_;
  Suite<AEGP_ItemSuite8> itemSuite_;
};

}  // namespace AEO
