// Rendering project items outside the effect's own render, as the render options, render and world suites do it:
// options made from an item say the time, depth and downsampling; a render checks out a frame receipt whose world
// holds the item's pixels at that time until the receipt is checked in. What an item shows is a test's choice.
// Options not disposed of and receipts not checked in are the ledger.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "AEGP_RenderSuites.h"
#include "Project.h"
#include "Worlds.h"

namespace tsyhost {

class ItemRenders {
 public:
  explicit ItemRenders(Worlds& worlds);
  ~ItemRenders();
  ItemRenders(const ItemRenders&) = delete;
  ItemRenders& operator=(const ItemRenders&) = delete;

  void registerSuites(SuiteRegistry& registry);

  // The pixel at (x, y) of the item's full-size frame at a time in seconds. An item without one renders
  // transparent black. A depth other than NONE is the one the host renders the item at whatever the options
  // ask, as a host may answer for deep footage; callers must take the depth from the world they get.
  typedef std::function<Pixel(A_long x, A_long y, double seconds)> PixelSource;
  void setPixels(const Item& item, PixelSource source, AEGP_WorldType depth = AEGP_WorldType_NONE);

  struct Options {
    Item* item;
    A_Time time{0, 1};
    AEGP_WorldType type = AEGP_WorldType_8;
    A_short downsampleX = 1, downsampleY = 1;
    bool live = true;
  };
  struct Receipt {
    Options rendered;  // what the render used; its depth is the item's own where it has one
    PF_EffectWorld* world;  // made by the Worlds object, given back at check-in
    bool live = true;
  };
  // Every options object and receipt handed out, in order, live or not.
  const std::deque<Options>& options() const { return options_; }
  const std::deque<Receipt>& receipts() const { return receipts_; }

  std::string ledgerReport() const;

  // ---- what the suites work on
  AEGP_RenderOptionsH newOptions(Item& item);
  Options* options(AEGP_RenderOptionsH h);
  A_Err render(Options& o, AEGP_FrameReceiptH* out);
  Receipt* receipt(AEGP_FrameReceiptH h);
  void checkin(Receipt& r);
  Receipt* receiptOfWorld(AEGP_WorldH h);

  static ItemRenders* active() { return active_; }

 private:
  Worlds& worlds_;
  struct Source {
    PixelSource pixels;
    AEGP_WorldType depth;
  };
  std::map<const Item*, Source> sources_;
  std::deque<Options> options_;
  std::deque<Receipt> receipts_;
  ItemRenders* previous_;
  static ItemRenders* active_;
};

}  // namespace tsyhost
