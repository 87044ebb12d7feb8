/*
 * Serves the render options, render and world suites from the one active ItemRenders object.
 * Options made from an item carry time, depth and downsampling; a render creates a world filled
 * from the item's pixel source and hands out a receipt; check-in releases that world. Handles are
 * addresses of deque entries, which keep their addresses as entries are appended. Entries are
 * never removed, only marked dead, so a stale handle is still recognised as misuse and the ledger
 * counts only what is live.
 */
#include "ItemRenders.h"

#include <sstream>

#include "ProjectSuites.h"
#include "SuiteRegistry.h"

namespace tsyhost {

ItemRenders* ItemRenders::active_ = nullptr;

namespace {

ItemRenders* R() { return ItemRenders::active(); }

// ---- render options suite

A_Err NewFromItem(AEGP_PluginID, AEGP_ItemH h, AEGP_RenderOptionsH* out) {
  TSY_HOST_ENTER("AEGP_NewFromItem");
  Item* it = P->item(h);
  if (!R() || !it || !out) return A_Err_PARAMETER;
  *out = R()->newOptions(*it);
  return A_Err_NONE;
}

A_Err Dispose(AEGP_RenderOptionsH h) {
  TSY_HOST_ENTER("AEGP_Dispose");
  ItemRenders::Options* o = R() ? R()->options(h) : nullptr;
  if (!o) return A_Err_PARAMETER;
  // Disposing only marks the options dead; the entry stays so later use of the handle is caught as
  // misuse and the ledger stops counting it.
  o->live = false;
  return A_Err_NONE;
}

A_Err SetTime(AEGP_RenderOptionsH h, A_Time t) {
  TSY_HOST_ENTER("AEGP_SetTime");
  ItemRenders::Options* o = R() ? R()->options(h) : nullptr;
  // A zero scale is refused since the time is a value over its scale.
  if (!o || t.scale == 0) return A_Err_PARAMETER;
  o->time = t;
  return A_Err_NONE;
}

A_Err SetWorldType(AEGP_RenderOptionsH h, AEGP_WorldType type) {
  TSY_HOST_ENTER("AEGP_SetWorldType");
  ItemRenders::Options* o = R() ? R()->options(h) : nullptr;
  if (!o || type < AEGP_WorldType_8 || type > AEGP_WorldType_32) return A_Err_PARAMETER;
  o->type = type;
  return A_Err_NONE;
}

A_Err SetDownsampleFactor(AEGP_RenderOptionsH h, A_short x, A_short y) {
  TSY_HOST_ENTER("AEGP_SetDownsampleFactor");
  ItemRenders::Options* o = R() ? R()->options(h) : nullptr;
  // Factors start at 1; render divides by them, so zero is kept out here.
  if (!o || x < 1 || y < 1) return A_Err_PARAMETER;
  o->downsampleX = x;
  o->downsampleY = y;
  return A_Err_NONE;
}

const AEGP_RenderOptionsSuite3 renderOptionsSuite = {NewFromItem, Dispose, SetTime, SetWorldType,
                                                     SetDownsampleFactor};

// ---- render suite

A_Err RenderAndCheckoutFrame(AEGP_RenderOptionsH h, AEGP_RenderSuiteCheckForCancel, void*, AEGP_FrameReceiptH* out) {
  TSY_HOST_ENTER("AEGP_RenderAndCheckoutFrame");
  ItemRenders::Options* o = R() ? R()->options(h) : nullptr;
  if (!o || !out) return A_Err_PARAMETER;
  // The cancel callback and its refcon are ignored; the render always runs to completion.
  return R()->render(*o, out);
}

A_Err CheckinFrame(AEGP_FrameReceiptH h) {
  TSY_HOST_ENTER("AEGP_CheckinFrame");
  ItemRenders::Receipt* r = R() ? R()->receipt(h) : nullptr;
  if (!r) return A_Err_PARAMETER;
  R()->checkin(*r);
  return A_Err_NONE;
}

A_Err GetReceiptWorld(AEGP_FrameReceiptH h, AEGP_WorldH* out) {
  TSY_HOST_ENTER("AEGP_GetReceiptWorld");
  ItemRenders::Receipt* r = R() ? R()->receipt(h) : nullptr;
  if (!r || !out) return A_Err_PARAMETER;
  *out = reinterpret_cast<AEGP_WorldH>(r->world);
  return A_Err_NONE;
}

const AEGP_RenderSuite2 renderSuite = {RenderAndCheckoutFrame, CheckinFrame, GetReceiptWorld};

// ---- world suite

A_Err GetType(AEGP_WorldH h, AEGP_WorldType* out) {
  TSY_HOST_ENTER("AEGP_GetType");
  ItemRenders::Receipt* r = R() ? R()->receiptOfWorld(h) : nullptr;
  if (!r || !out) return A_Err_PARAMETER;
  *out = r->rendered.type;
  return A_Err_NONE;
}

A_Err GetSize(AEGP_WorldH h, A_long* width, A_long* height) {
  TSY_HOST_ENTER("AEGP_GetSize");
  ItemRenders::Receipt* r = R() ? R()->receiptOfWorld(h) : nullptr;
  if (!r || !width || !height) return A_Err_PARAMETER;
  *width = r->world->width;
  *height = r->world->height;
  return A_Err_NONE;
}

A_Err FillOutPFEffectWorld(AEGP_WorldH h, PF_EffectWorld* out) {
  TSY_HOST_ENTER("AEGP_FillOutPFEffectWorld");
  ItemRenders::Receipt* r = R() ? R()->receiptOfWorld(h) : nullptr;
  if (!r || !out) return A_Err_PARAMETER;
  *out = *r->world;
  return A_Err_NONE;
}

const AEGP_WorldSuite2 worldSuite = {GetType, GetSize, FillOutPFEffectWorld};

Depth depthOf(AEGP_WorldType t) {
  return t == AEGP_WorldType_32 ? Depth::Float32 : (t == AEGP_WorldType_16 ? Depth::Bits16 : Depth::Bits8);
}

}  // namespace

ItemRenders::ItemRenders(Worlds& worlds) : worlds_(worlds), previous_(active_) { active_ = this; }

ItemRenders::~ItemRenders() { active_ = previous_; }

void ItemRenders::registerSuites(SuiteRegistry& r) {
  r.add(kAEGPRenderOptionsSuite, kAEGPRenderOptionsSuiteVersion3, &renderOptionsSuite);
  r.add(kAEGPRenderSuite, kAEGPRenderSuiteVersion2, &renderSuite);
  r.add(kAEGPWorldSuite, kAEGPWorldSuiteVersion2, &worldSuite);
}

void ItemRenders::setPixels(const Item& item, PixelSource source, AEGP_WorldType depth) {
  sources_[&item] = Source{std::move(source), depth};
}

AEGP_RenderOptionsH ItemRenders::newOptions(Item& item) {
  options_.push_back(Options{&item});
  return reinterpret_cast<AEGP_RenderOptionsH>(&options_.back());
}

ItemRenders::Options* ItemRenders::options(AEGP_RenderOptionsH h) {
  if (!h) return nullptr;
  // Handles are compared by address against every entry, so a pointer that never came from
  // newOptions is found unknown rather than dereferenced.
  for (Options& o : options_)
    if (&o == reinterpret_cast<Options*>(h)) {
      if (o.live) return &o;
      // A match that was disposed stops the search and falls through to the misuse report.
      break;
    }
  Project::active()->misuse("unknown or disposed render options");
  return nullptr;
}

A_Err ItemRenders::render(Options& o, AEGP_FrameReceiptH* out) {
  // Size rounds up: a 1920-wide item at downsample 7 gives (1920 + 6) / 7 = 275 columns.
  const A_long w = (o.item->width + o.downsampleX - 1) / o.downsampleX;
  const A_long h = (o.item->height + o.downsampleY - 1) / o.downsampleY;
  if (w <= 0 || h <= 0) return A_Err_PARAMETER;
  auto source = sources_.find(o.item);
  Options rendered = o;
  // A source depth other than NONE overrides the options' type; the receipt records this
  // overridden copy while o stays as asked.
  if (source != sources_.end() && source->second.depth != AEGP_WorldType_NONE) rendered.type = source->second.depth;
  const Depth depth = depthOf(rendered.type);
  PF_EffectWorld* world = worlds_.create(w, h, depth);
  // Each output pixel samples the full-size frame at its position times the downsample factor, so
  // column 3 at factor 2 reads source column 6; no filtering is done.
  if (source != sources_.end())
    for (A_long y = 0; y < h; ++y)
      for (A_long x = 0; x < w; ++x)
        Worlds::set(*world, depth, x, y,
                    source->second.pixels(x * o.downsampleX, y * o.downsampleY, Project::seconds(o.time)));
  receipts_.push_back(Receipt{rendered, world});
  *out = reinterpret_cast<AEGP_FrameReceiptH>(&receipts_.back());
  return A_Err_NONE;
}

ItemRenders::Receipt* ItemRenders::receipt(AEGP_FrameReceiptH h) {
  if (!h) return nullptr;
  for (Receipt& r : receipts_)
    if (&r == reinterpret_cast<Receipt*>(h)) {
      if (r.live) return &r;
      break;
    }
  Project::active()->misuse("unknown or checked-in frame receipt");
  return nullptr;
}

void ItemRenders::checkin(Receipt& r) {
  // The world goes back to Worlds now, but the receipt stays, marked dead, so its handle and world
  // are recognised as stale.
  worlds_.release(r.world);
  r.live = false;
}

ItemRenders::Receipt* ItemRenders::receiptOfWorld(AEGP_WorldH h) {
  if (!h) return nullptr;
  for (Receipt& r : receipts_)
    if (r.live && reinterpret_cast<AEGP_WorldH>(r.world) == h) return &r;
  Project::active()->misuse("unknown world, or the world of a checked-in frame");
  return nullptr;
}

std::string ItemRenders::ledgerReport() const {
  int options = 0, receipts = 0;
  for (const Options& o : options_) options += o.live;
  for (const Receipt& r : receipts_) receipts += r.live;
  std::ostringstream os;
  if (options) os << options << " render option(s) not disposed; ";
  if (receipts) os << receipts << " frame receipt(s) not checked in; ";
  // Empty when everything was disposed and checked in; otherwise each part ends in "; ".
  return os.str();
}

}  // namespace tsyhost
