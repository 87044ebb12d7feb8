// Pixel buffers ("worlds") as the host makes them: four channels in alpha, red, green, blue order at 8 bits,
// 16 bits (white is 32768) or 32-bit float, rows padded the way a host may pad them. Also the world suite that
// tells the effect a buffer's depth, and the ledger of worlds the effect made through it.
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

  // A cleared world owned by the host until the Worlds object ends. `padPixels` extra pixels end every row.
  PF_EffectWorld* create(A_long width, A_long height, Depth depth, A_long padPixels = 3);
  // The depth of a world this object made; false for any other pointer.
  bool depthOf(const PF_EffectWorld* w, Depth* depth) const;

  static Pixel get(const PF_EffectWorld& w, Depth depth, A_long x, A_long y);
  static void set(PF_EffectWorld& w, Depth depth, A_long x, A_long y, const Pixel& p);

  // Worlds the effect made through the suite and did not dispose of; empty when none.
  std::string ledgerReport() const;

  PF_Err suiteNew(A_long width, A_long height, PF_PixelFormat format, PF_EffectWorld* world);
  PF_Err suiteDispose(PF_EffectWorld* world);
  PF_Err suiteFormat(const PF_EffectWorld* world, PF_PixelFormat* format) const;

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

  std::deque<Buffer> buffers_;
  static Worlds* active_;
};

}  // namespace tsyhost
