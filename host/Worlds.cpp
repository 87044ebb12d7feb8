/*
 * Keeps every pixel buffer in a deque of Buffer entries, each owning its world record and bytes; a
 * buffer is never removed, only emptied, and an empty byte vector marks it dead for every lookup.
 * The newest Worlds is the active one, and the free functions of the world and iteration suites
 * and the utility callbacks forward to it, failing with PF_Err_BAD_CALLBACK_PARAM when none is
 * active. Worlds from create belong to the host; worlds the effect makes through suiteNew or
 * utilNew are marked as its own, are found by data pointer because the effect holds a copy of the
 * record, and are the only ones suiteDispose accepts and ledgerReport counts.
 */
#include "Worlds.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "PF_IterateSuites.h"
#include "PF_WorldSuite.h"
#include "Project.h"

namespace tsyhost {

Worlds* Worlds::active_ = nullptr;

namespace {

PF_Err newWorld(PF_ProgPtr, A_long w, A_long h, PF_Boolean, PF_PixelFormat format, PF_EffectWorld* world) {
  return Worlds::active() ? Worlds::active()->suiteNew(w, h, format, world) : PF_Err_BAD_CALLBACK_PARAM;
}
PF_Err disposeWorld(PF_ProgPtr, PF_EffectWorld* world) {
  return Worlds::active() ? Worlds::active()->suiteDispose(world) : PF_Err_BAD_CALLBACK_PARAM;
}
PF_Err getPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format) {
  return Worlds::active() ? Worlds::active()->suiteFormat(world, format) : PF_Err_BAD_CALLBACK_PARAM;
}

const PF_WorldSuite2 kWorldSuite = {newWorld, disposeWorld, getPixelFormat};

// Counts the call in the project and yields an injected failure, so tests can fail any world call.
PF_Err enter(const char* function) {
  // With no active project the call is neither counted nor failed.
  Project* p = Project::active();
  return p ? p->enter(function) : PF_Err_NONE;
}

PF_Err newWorldCallback(PF_ProgPtr, A_long w, A_long h, A_long flags, PF_EffectWorld* world) {
  if (PF_Err e = enter("new_world")) return e;
  return Worlds::active() ? Worlds::active()->utilNew(w, h, flags, world) : PF_Err_BAD_CALLBACK_PARAM;
}
PF_Err disposeWorldCallback(PF_ProgPtr, PF_EffectWorld* world) {
  if (PF_Err e = enter("dispose_world")) return e;
  // This shares suiteDispose, so the effect can dispose of only worlds it made itself.
  return Worlds::active() ? Worlds::active()->suiteDispose(world) : PF_Err_BAD_CALLBACK_PARAM;
}
PF_Err copyCallback(PF_ProgPtr, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* srcRect, PF_Rect* dstRect) {
  if (PF_Err e = enter("copy")) return e;
  return Worlds::active() ? Worlds::active()->utilCopy(src, dst, srcRect, dstRect) : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err iterate16(PF_InData*, A_long, A_long, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                 PF_Err (*fn)(void*, A_long, A_long, PF_Pixel16*, PF_Pixel16*), PF_EffectWorld* dst) {
  if (PF_Err e = enter("iterate16")) return e;
  // The in-data and the two A_long arguments are not used; the source must be a 16-bit world.
  return Worlds::active() ? Worlds::active()->iterate(Depth::Bits16, src, area, refcon, fn, dst)
                          : PF_Err_BAD_CALLBACK_PARAM;
}
PF_Err iterateFloat(PF_InData*, A_long, A_long, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    PF_Err (*fn)(void*, A_long, A_long, PF_PixelFloat*, PF_PixelFloat*), PF_EffectWorld* dst) {
  if (PF_Err e = enter("iterateFloat")) return e;
  return Worlds::active() ? Worlds::active()->iterate(Depth::Float32, src, area, refcon, fn, dst)
                          : PF_Err_BAD_CALLBACK_PARAM;
}

const PF_Iterate16Suite1 kIterate16Suite = {iterate16};
const PF_IterateFloatSuite1 kIterateFloatSuite = {iterateFloat};

// The rectangle when it lies inside a width x height world, or the whole world for null; false otherwise.
bool within(const PF_Rect* r, A_long width, A_long height, PF_Rect* out) {
  *out = r ? *r : PF_Rect{0, 0, width, height};
  // An empty rectangle, with left equal to right or top equal to bottom, passes.
  return out->left >= 0 && out->top >= 0 && out->left <= out->right && out->top <= out->bottom &&
         out->right <= width && out->bottom <= height;
}

// NaN, which has no place between the ends, counts as 0.
float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

}  // namespace

size_t channelBytes(Depth d) { return d == Depth::Bits8 ? 1 : (d == Depth::Bits16 ? 2 : 4); }

PF_PixelFormat pixelFormatOf(Depth d) {
  switch (d) {
    case Depth::Bits8: return PF_PixelFormat_ARGB32;
    case Depth::Bits16: return PF_PixelFormat_ARGB64;
    default: return PF_PixelFormat_ARGB128;
  }
}

// The newest Worlds takes over as active and the one before is not remembered, so destroying the
// newest leaves none active even while an older one lives.
Worlds::Worlds() { active_ = this; }

Worlds::~Worlds() {
  if (active_ == this) active_ = nullptr;
}

// The registry is given the addresses of this file's constant tables.
void Worlds::registerSuites(SuiteRegistry& registry) {
  registry.add(kPFWorldSuite, kPFWorldSuiteVersion2, &kWorldSuite);
  registry.add(kPFIterate16Suite, kPFIterate16SuiteVersion1, &kIterate16Suite);
  registry.add(kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1, &kIterateFloatSuite);
}

void Worlds::installCallbacks(PF_UtilCallbacks& utils) {
  utils.new_world = newWorldCallback;
  utils.dispose_world = disposeWorldCallback;
  utils.copy = copyCallback;
}

Worlds::Buffer& Worlds::make(A_long width, A_long height, Depth depth, A_long padPixels, bool byEffect) {
  width = std::max<A_long>(width, 0);
  height = std::max<A_long>(height, 0);
  // Row length counts the padding: width 256 with 3 pad pixels at 16 bits is (256 + 3) * 4 * 2 =
  // 2072 bytes. Negative width, height or padding count as 0.
  const size_t rowbytes = (static_cast<size_t>(width) + std::max<A_long>(padPixels, 0)) * 4 * channelBytes(depth);
  // A deque keeps earlier elements in place as it grows, so the returned reference and pointers to
  // earlier buffers stay valid.
  buffers_.push_back(Buffer{std::make_unique<PF_EffectWorld>(), depth, {}, byEffect});
  Buffer& b = buffers_.back();
  // The extra byte keeps the vector non-empty even for a zero-sized world, since an empty vector
  // is what marks a buffer released.
  b.bytes.assign(rowbytes * static_cast<size_t>(height) + 1, 0);
  // Record fields not set below stay zero.
  std::memset(b.world.get(), 0, sizeof(PF_EffectWorld));
  b.world->data = reinterpret_cast<PF_PixelPtr>(b.bytes.data());
  b.world->rowbytes = static_cast<A_long>(rowbytes);
  b.world->width = width;
  b.world->height = height;
  b.world->extent_hint = PF_Rect{0, 0, width, height};
  b.world->pix_aspect_ratio = PF_RationalScale{1, 1};
  return b;
}

PF_EffectWorld* Worlds::create(A_long width, A_long height, Depth depth, A_long padPixels) {
  return make(width, height, depth, padPixels, false).world.get();
}

// Matches the host's record pointer only, so an effect's copy of a record is not found here;
// released buffers are skipped.
const Worlds::Buffer* Worlds::find(const PF_EffectWorld* w) const {
  for (const Buffer& b : buffers_)
    if (b.world.get() == w && !b.bytes.empty()) return &b;
  return nullptr;
}

const Worlds::Buffer* Worlds::findPixels(const PF_EffectWorld* w) const {
  if (!w) return nullptr;
  for (const Buffer& b : buffers_)
    if (!b.bytes.empty() && (b.world.get() == w || b.world->data == w->data)) return &b;
  return nullptr;
}

// Only host-made buffers can be released; a second release of the same world returns false because
// its bytes are already empty.
bool Worlds::release(PF_EffectWorld* w) {
  for (Buffer& b : buffers_)
    if (!b.byEffect && b.world.get() == w && !b.bytes.empty()) {
      b.bytes.clear();
      b.bytes.shrink_to_fit();
      return true;
    }
  return false;
}

bool Worlds::depthOf(const PF_EffectWorld* w, Depth* depth) const {
  const Buffer* b = find(w);
  if (b && depth) *depth = b->depth;
  return b != nullptr;
}

Pixel Worlds::get(const PF_EffectWorld& w, Depth depth, A_long x, A_long y) {
  // Rows lie rowbytes apart, so padding is skipped; channel c of pixel x sits at index x*4+c of
  // the row, in alpha, red, green, blue order.
  const unsigned char* row = reinterpret_cast<const unsigned char*>(w.data) + static_cast<size_t>(y) * w.rowbytes;
  Pixel p{};
  float* out[4] = {&p.a, &p.r, &p.g, &p.b};
  for (int c = 0; c < 4; ++c) {
    const size_t i = static_cast<size_t>(x) * 4 + c;
    switch (depth) {
      case Depth::Bits8: *out[c] = row[i] / 255.0f; break;
      // 16-bit white is 32768, so 16384 reads as 0.5 and codes above 32768 read above 1.
      case Depth::Bits16: *out[c] = reinterpret_cast<const uint16_t*>(row)[i] / 32768.0f; break;
      case Depth::Float32: *out[c] = reinterpret_cast<const float*>(row)[i]; break;
    }
  }
  return p;
}

void Worlds::set(PF_EffectWorld& w, Depth depth, A_long x, A_long y, const Pixel& p) {
  unsigned char* row = reinterpret_cast<unsigned char*>(w.data) + static_cast<size_t>(y) * w.rowbytes;
  const float in[4] = {p.a, p.r, p.g, p.b};
  for (int c = 0; c < 4; ++c) {
    const size_t i = static_cast<size_t>(x) * 4 + c;
    switch (depth) {
      // Integer depths clamp and round to nearest: 0.5 becomes 128 at 8 bits and 16384 at 16 bits;
      // floats are stored unclamped.
      case Depth::Bits8: row[i] = static_cast<unsigned char>(clamp01(in[c]) * 255.0f + 0.5f); break;
      case Depth::Bits16:
        reinterpret_cast<uint16_t*>(row)[i] = static_cast<uint16_t>(clamp01(in[c]) * 32768.0f + 0.5f);
        break;
      case Depth::Float32: reinterpret_cast<float*>(row)[i] = in[c]; break;
    }
  }
}

PF_Err Worlds::suiteNew(A_long width, A_long height, PF_PixelFormat format, PF_EffectWorld* world) {
  // Effect worlds get no row padding, unlike create's default of 3 pixels.
  if (!world || width <= 0 || height <= 0) return PF_Err_BAD_CALLBACK_PARAM;
  Depth depth;
  switch (format) {
    case PF_PixelFormat_ARGB32: depth = Depth::Bits8; break;
    case PF_PixelFormat_ARGB64: depth = Depth::Bits16; break;
    case PF_PixelFormat_ARGB128: depth = Depth::Float32; break;
    default: return PF_Err_BAD_CALLBACK_PARAM;
  }
  Buffer& b = make(width, height, depth, 0, true);
  *world = *b.world;
  // The effect holds its own copy of the record; the data pointer identifies the buffer.
  return PF_Err_NONE;
}

PF_Err Worlds::suiteDispose(PF_EffectWorld* world) {
  if (!world) return PF_Err_BAD_CALLBACK_PARAM;
  for (Buffer& b : buffers_) {
    // Matches by data pointer among live buffers the effect made; zeroing the caller's record then
    // makes a second dispose of it fail, as does disposing of any host world.
    if (b.byEffect && !b.bytes.empty() && b.world->data == world->data) {
      b.bytes.clear();
      b.bytes.shrink_to_fit();
      std::memset(world, 0, sizeof *world);
      return PF_Err_NONE;
    }
  }
  return PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err Worlds::suiteFormat(const PF_EffectWorld* world, PF_PixelFormat* format) const {
  if (!world || !format) return PF_Err_BAD_CALLBACK_PARAM;
  // Host worlds and the effect's copies of records are both recognised here.
  if (const Buffer* b = findPixels(world)) {
    *format = pixelFormatOf(b->depth);
    return PF_Err_NONE;
  }
  *format = PF_PixelFormat_INVALID;
  // The format is set to INVALID on failure too, so a caller reading it afterwards sees INVALID.
  return PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err Worlds::utilNew(A_long width, A_long height, A_long flags, PF_EffectWorld* world) {
  // Without DEEP_PIXELS the world is 8-bit; this path never makes a float world.
  const Depth depth = (flags & PF_NewWorldFlag_DEEP_PIXELS) ? Depth::Bits16 : Depth::Bits8;
  return suiteNew(width, height, pixelFormatOf(depth), world);
}

// One depth. A destination rectangle of another size than the source's is filled by scaling: each pixel takes the
// source pixel under its centre.
PF_Err Worlds::utilCopy(const PF_EffectWorld* src, PF_EffectWorld* dst, const PF_Rect* srcRect,
                        const PF_Rect* dstRect) {
  const Buffer* from = findPixels(src);
  const Buffer* to = findPixels(dst);
  PF_Rect s, d;
  // findPixels returns null for a null pointer, so src and dst are checked before their sizes are
  // read; both worlds must be live and of one depth.
  if (!from || !to || from->depth != to->depth || !within(srcRect, src->width, src->height, &s) ||
      !within(dstRect, dst->width, dst->height, &d))
    return PF_Err_BAD_CALLBACK_PARAM;
  const size_t pixel = 4 * channelBytes(from->depth);
  const A_long sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
  auto at = [pixel](const PF_EffectWorld* w, A_long x, A_long y) {
    return reinterpret_cast<char*>(w->data) + static_cast<size_t>(y) * w->rowbytes + static_cast<size_t>(x) * pixel;
  };
  if (sw == dw && sh == dh) {
    // Equal sizes copy row by row, sw * pixel bytes each, leaving the padding alone.
    for (A_long y = 0; y < sh; ++y) std::memmove(at(dst, d.left, d.top + y), at(src, s.left, s.top + y), sw * pixel);
    return PF_Err_NONE;
  }
  // Two empty rectangles were handled above; an empty source with a non-empty destination has
  // nothing to sample.
  if (sw == 0 || sh == 0) return PF_Err_BAD_CALLBACK_PARAM;
  for (A_long y = 0; y < dh; ++y)
    for (A_long x = 0; x < dw; ++x) {
      // The source pixel under each destination centre: shrinking 4 columns to 2 samples source
      // columns 1 and 3, growing 2 to 4 samples 0, 0, 1, 1. 64-bit arithmetic keeps the products
      // from overflowing.
      const A_long sx = s.left + static_cast<A_long>((2 * int64_t(x) + 1) * sw / (2 * int64_t(dw)));
      const A_long sy = s.top + static_cast<A_long>((2 * int64_t(y) + 1) * sh / (2 * int64_t(dh)));
      std::memmove(at(dst, d.left + x, d.top + y), at(src, sx, sy), pixel);
    }
  return PF_Err_NONE;
}

template <class Pix>
PF_Err Worlds::iterate(Depth depth, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                       PF_Err (*fn)(void*, A_long, A_long, Pix*, Pix*), PF_EffectWorld* dst) {
  const Buffer* from = findPixels(src);
  const Buffer* to = dst ? findPixels(dst) : nullptr;
  PF_Rect r;
  // The area is checked against the source; the destination need only reach the area's right and
  // bottom edges.
  if (!fn || !from || from->depth != depth || (dst && (!to || to->depth != depth)) ||
      !within(area, src->width, src->height, &r) || (dst && (r.right > dst->width || r.bottom > dst->height)))
    return PF_Err_BAD_CALLBACK_PARAM;
  auto at = [](PF_EffectWorld* w, A_long x, A_long y) {
    // rowbytes is in bytes, so the row is found in bytes before stepping x whole pixels.
    return reinterpret_cast<Pix*>(reinterpret_cast<char*>(w->data) + static_cast<size_t>(y) * w->rowbytes) + x;
  };
  // Row by row from the top, left to right within each row.
  for (A_long y = r.top; y < r.bottom; ++y)
    for (A_long x = r.left; x < r.right; ++x)
      if (PF_Err e = fn(refcon, x, y, at(src, x, y), dst ? at(dst, x, y) : nullptr)) return e;
  return PF_Err_NONE;
}

std::string Worlds::ledgerReport() const {
  int live = 0;
  for (const Buffer& b : buffers_)
    if (b.byEffect && !b.bytes.empty()) ++live;
  // Counts only live buffers the effect made; host worlds from create never appear here.
  return live ? std::to_string(live) + " world(s) made by the effect not disposed of" : std::string();
}

}  // namespace tsyhost
