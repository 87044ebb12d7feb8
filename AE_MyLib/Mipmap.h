// A mipmap of a host world of any depth: 8-bit levels, each the source scaled by the host to
// (width >> i) x (height >> i), down to one pixel in the smaller dimension, sampled bilinearly within a level and
// trilinearly between two. Positions u, v are fractions of the image: 0 to 1 across its width and height.
//
// The levels are host worlds made and filled through the host (the call data's utility callbacks, and its pixel
// iteration for a deep source), so a mipmap lives within the host command that built it.
#pragma once
#include "AE_Effect.h"
#include "ArrayBufferObject.h"

class Mipmap {
 public:
  // Every level is the source scaled by the host. A 16-bit or float source is first brought to 8 bits with the
  // library's pixel conversion, as level 0, and the smaller levels are scaled from that. Where the host refuses a
  // level world, or fails to fill one, the mipmap ends at the levels it has.
  Mipmap(PF_InData* in_data, PF_LayerDef* source);
  ~Mipmap();
  Mipmap(const Mipmap&) = delete;
  Mipmap& operator=(const Mipmap&) = delete;

  int GetLevel() const { return levelCount; }
  // Null for i outside 0 .. GetLevel() - 1.
  PF_LayerDef* WorldLevel(int i) const;

  // A level outside 0 .. GetLevel() - 1 gives a pixel of zeros.
  PF_Pixel Bilinear(double u, double v, int level) const;
  // The level blended with the next by t (clamped to 0..1); a negative level samples level 0 and one at or past
  // the last samples the last, each alone. Without levels: a pixel of zeros.
  PF_Pixel Trilinear(double u, double v, int level, double t) const;
  // The level and blend of a scale: log2(scale) split into its whole and fractional part. A scale that is not
  // above 0 (NaN included) samples level 0 alone.
  PF_Pixel Trilinear(double u, double v, double scale) const;

 private:
  PF_InData* in_data;
  ArrayBufferObject<PF_LayerDef> levels;
  int levelCount = 0;
};
