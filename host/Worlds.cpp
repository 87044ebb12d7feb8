#include "Worlds.h"

#include <algorithm>
#include <cstring>

#include "PF_WorldSuite.h"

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

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

size_t channelBytes(Depth d) { return d == Depth::Bits8 ? 1 : (d == Depth::Bits16 ? 2 : 4); }

PF_PixelFormat pixelFormatOf(Depth d) {
  switch (d) {
    case Depth::Bits8: return PF_PixelFormat_ARGB32;
    case Depth::Bits16: return PF_PixelFormat_ARGB64;
    default: return PF_PixelFormat_ARGB128;
  }
}

Worlds::Worlds() { active_ = this; }

Worlds::~Worlds() {
  if (active_ == this) active_ = nullptr;
}

void Worlds::registerSuites(SuiteRegistry& registry) { registry.add(kPFWorldSuite, kPFWorldSuiteVersion2, &kWorldSuite); }

Worlds::Buffer& Worlds::make(A_long width, A_long height, Depth depth, A_long padPixels, bool byEffect) {
  width = std::max<A_long>(width, 0);
  height = std::max<A_long>(height, 0);
  const size_t rowbytes = (static_cast<size_t>(width) + std::max<A_long>(padPixels, 0)) * 4 * channelBytes(depth);
  buffers_.push_back(Buffer{std::make_unique<PF_EffectWorld>(), depth, {}, byEffect});
  Buffer& b = buffers_.back();
  b.bytes.assign(rowbytes * static_cast<size_t>(height) + 1, 0);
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

const Worlds::Buffer* Worlds::find(const PF_EffectWorld* w) const {
  for (const Buffer& b : buffers_)
    if (b.world.get() == w && !b.bytes.empty()) return &b;
  return nullptr;
}

bool Worlds::depthOf(const PF_EffectWorld* w, Depth* depth) const {
  const Buffer* b = find(w);
  if (b && depth) *depth = b->depth;
  return b != nullptr;
}

Pixel Worlds::get(const PF_EffectWorld& w, Depth depth, A_long x, A_long y) {
  const unsigned char* row = reinterpret_cast<const unsigned char*>(w.data) + static_cast<size_t>(y) * w.rowbytes;
  Pixel p{};
  float* out[4] = {&p.a, &p.r, &p.g, &p.b};
  for (int c = 0; c < 4; ++c) {
    const size_t i = static_cast<size_t>(x) * 4 + c;
    switch (depth) {
      case Depth::Bits8: *out[c] = row[i] / 255.0f; break;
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
      case Depth::Bits8: row[i] = static_cast<unsigned char>(clamp01(in[c]) * 255.0f + 0.5f); break;
      case Depth::Bits16:
        reinterpret_cast<uint16_t*>(row)[i] = static_cast<uint16_t>(clamp01(in[c]) * 32768.0f + 0.5f);
        break;
      case Depth::Float32: reinterpret_cast<float*>(row)[i] = in[c]; break;
    }
  }
}

PF_Err Worlds::suiteNew(A_long width, A_long height, PF_PixelFormat format, PF_EffectWorld* world) {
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
  for (const Buffer& b : buffers_) {
    if (!b.bytes.empty() && (b.world.get() == world || b.world->data == world->data)) {
      *format = pixelFormatOf(b.depth);
      return PF_Err_NONE;
    }
  }
  *format = PF_PixelFormat_INVALID;
  return PF_Err_BAD_CALLBACK_PARAM;
}

std::string Worlds::ledgerReport() const {
  int live = 0;
  for (const Buffer& b : buffers_)
    if (b.byEffect && !b.bytes.empty()) ++live;
  return live ? std::to_string(live) + " world(s) made by the effect not disposed of" : std::string();
}

}  // namespace tsyhost
