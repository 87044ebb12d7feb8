// Pixel buffers ("worlds") as the host makes them: four channels in alpha, red, green, blue order at 8 bits,
// 16 bits (white is 32768) or 32-bit float, rows padded the way a host may pad them. Also what the effect does with
// them through the host: the world suite that tells a buffer's depth, the utility callbacks that make, copy and
// dispose of worlds, the pixel iteration suites at 16 bits and float, and the ledger of worlds the effect made.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "AE_Effect.h"
#include "SuiteRegistry.h"

namespace tsyhost {

enum class Depth { Bits8 = 8, Bits16 = 16, Float32 = 32 };

// Bytes per channel of a depth, and the world suite's code for it.
size_t channelBytes(Depth d);
PF_PixelFormat pixelFormatOf(Depth d);

// One pixel as four floats in 0..1 (alpha, red, green, blue) whatever the buffer's depth.
struct Pixel {
  float a, r, g, b;
};

class Worlds {
 public:
  Worlds();
  ~Worlds();
  Worlds(const Worlds&) = delete;
  Worlds& operator=(const Worlds&) = delete;

  void registerSuites(SuiteRegistry& registry);
  // new_world, copy and dispose_world of the call data's utility callbacks.
  static void installCallbacks(PF_UtilCallbacks& utils);

  // A cleared world owned by the host until the Worlds object ends. `padPixels` extra pixels end every row.
  PF_EffectWorld* create(A_long width, A_long height, Depth depth, A_long padPixels = 3);
  // Gives a world from create back before the Worlds object ends; its pixels are gone, and false when it is not
  // a live world from create.
  bool release(PF_EffectWorld* w);
  // The depth of a world this object made; false for any other pointer.
  bool depthOf(const PF_EffectWorld* w, Depth* depth) const;

  static Pixel get(const PF_EffectWorld& w, Depth depth, A_long x, A_long y);
  static void set(PF_EffectWorld& w, Depth depth, A_long x, A_long y, const Pixel& p);

  // Worlds the effect made through the suite and did not dispose of; empty when none.
  std::string ledgerReport() const;

  PF_Err suiteNew(A_long width, A_long height, PF_PixelFormat format, PF_EffectWorld* world);
  PF_Err suiteDispose(PF_EffectWorld* world);
  PF_Err suiteFormat(const PF_EffectWorld* world, PF_PixelFormat* format) const;
  PF_Err utilNew(A_long width, A_long height, A_long flags, PF_EffectWorld* world);
  PF_Err utilCopy(const PF_EffectWorld* src, PF_EffectWorld* dst, const PF_Rect* srcRect, const PF_Rect* dstRect);
  // Calls fn for every pixel of the area (null: the whole source) of a source world of that depth, with the
  // destination's pixel at the same place (null without a destination); the first error fn returns ends it.
  template <class Pix>
  PF_Err iterate(Depth depth, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                 PF_Err (*fn)(void*, A_long, A_long, Pix*, Pix*), PF_EffectWorld* dst);

  static Worlds* active() { return active_; }

 private:
  struct Buffer {
    std::unique_ptr<PF_EffectWorld> world;
    Depth depth;
    std::vector<unsigned char> bytes;
    bool byEffect;
  };
  Buffer& make(A_long width, A_long height, Depth depth, A_long padPixels, bool byEffect);
  const Buffer* find(const PF_EffectWorld* w) const;
  // The live buffer under a world record, which may be the effect's own copy of the host's record.
  const Buffer* findPixels(const PF_EffectWorld* w) const;

  std::deque<Buffer> buffers_;
  static Worlds* active_;
};

}  // namespace tsyhost
