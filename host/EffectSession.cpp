/*
 * Drives the plug-in through the simulated host as a user applying the effect would. start builds
 * the project (footage, composition, layer and optional marker) and runs global, parameter and
 * sequence set-up through the driver. Between those steps it installs and applies the effect, then
 * the optional dialog and the parameters-UI update. worlds_ maps each footage item to its pixel
 * world, and the project's layerPixels hook reads that map, so layer checkouts see the supplied
 * images. setParameter resolves kernel names through slotRuns, and render and renderInto set the
 * frame time before smart render. finish, also run by the destructor, clears the hook and sets
 * down only what start brought up.
 */
#include "EffectSession.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ImageWorld.h"
#include "KernelFileInfo.h"

namespace tsyhost {

namespace {

// The lead byte decides how many continuation bytes follow, and 0x3F >> extra keeps its payload
// bits. For bytes C3 A9: extra = 1, cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9. A sequence cut
// short by the string's end keeps the bits read so far.
std::u16string utf16(const std::string& s) {
  // Paths and names of the examples are ASCII or UTF-8; the marker takes UTF-16.
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra) cp = c & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    // Code points above the basic plane become a surrogate pair. For 0x1F600: subtracting 0x10000
    // leaves 0xF600, so the high unit is 0xD83D and the low unit is 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// Accepts finite numbers separated by single commas. strtod skips leading spaces, so "1, 2"
// parses, but "1 ,2", a trailing comma, an empty text, inf and nan all fail. For example, "1,2,3"
// gives {1, 2, 3}.
bool parseNumbers(const std::string& text, std::vector<double>& out) {
  out.clear();
  const char* p = text.c_str();
  while (*p) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return false;
    out.push_back(v);
    p = end;
    if (*p == ',') {
      ++p;
      if (!*p) return false;
    } else if (*p) {
      return false;
    }
  }
  return !out.empty();
}

// Each comma-separated word must be exactly true, false, 1 or 0. For example, "true,0" gives {1,
// 0}. An empty text, or an empty word after a trailing comma, fails.
bool parseBools(const std::string& text, std::vector<double>& out) {
  out.clear();
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string word = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (word == "true" || word == "1") out.push_back(1);
    else if (word == "false" || word == "0") out.push_back(0);
    else return false;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

}  // namespace

EffectSession::EffectSession(SimHost& host, PluginDriver& driver, Depth depth)
    : host_(host), driver_(driver), depth_(depth) {}

EffectSession::~EffectSession() { finish(); }

PF_EffectWorld* EffectSession::worldOf(const Item* item) const {
  auto it = worlds_.find(item);
  return it == worlds_.end() ? nullptr : it->second;
}

PF_Err EffectSession::updateParamsUI() {
  std::vector<PF_ParamDef> defs;
  std::vector<PF_ParamDef*> ptrs;
  const ParamDefs& params = host_.params();
  // The definitions are copied into a local vector first, and the pointer array is built
  // afterwards, so the pointers stay valid while the driver runs.
  for (int i = 0; i < params.count(); ++i) defs.push_back(params.of(instance_.effectRef, i));
  for (PF_ParamDef& d : defs) ptrs.push_back(&d);
  return driver_.run(PF_Cmd_UPDATE_PARAMS_UI, &instance_, ptrs.data());
}

bool EffectSession::start(const std::string& file, Choose choose, const Image& input, std::string& error) {
  file_ = file;
  Project& project = host_.project();
  // The hook captures this. finish resets it, so the project never calls back into a session that
  // has gone.
  project.layerPixels = [this](const Item* item) -> const PF_EffectWorld* { return worldOf(item); };
  Item& source = project.addFootage("input", input.width, input.height);
  worlds_[&source] = worldFromImage(host_.worlds(), input, depth_);
  comp_ = &project.addComp("comp", input.width, input.height);
  layer_ = &project.addLayer(*comp_, &source, "input");
  // A marker at time 0 carries the file path in UTF-16; this is how the marker choice names the
  // file.
  if (choose == Choose::ByMarker) project.addMarker(*layer_, 0, utf16(file));

  PluginDriver::Frame frame;
  frame.width = input.width;
  frame.height = input.height;
  // The frame is set before global set-up, so every later call sees the input's size.
  driver_.setFrame(frame);

  if (PF_Err err = driver_.globalSetup()) {
    error = "global set-up failed with code " + std::to_string(err);
    return false;
  }
  // started_ is set as soon as global set-up succeeds. That way finish still runs global set-down
  // when a later step fails.
  started_ = true;
  // Clearing first leaves in added() only the parameters this plug-in adds during parameter
  // set-up, and those become the installed effect's definitions.
  host_.params().clear();
  if (PF_Err err = driver_.paramsSetup()) {
    error = "parameter set-up failed with code " + std::to_string(err);
    return false;
  }
  std::vector<PF_ParamDef> defs;
  for (int i = 0; i < host_.params().count(); ++i) defs.push_back(host_.params().added(i));
  InstalledEffect& installed = project.installEffect("Tessaly", "TSY Tessaly", defs);
  effect_ = &project.applyEffect(*layer_, installed);
  // This reference keys every later slot lookup, so it must follow applyEffect.
  instance_.effectRef = Project::effectRef(*effect_);

  if (PF_Err err = driver_.sequenceSetup(instance_)) {
    error = "sequence set-up failed with code " + std::to_string(err);
    return false;
  }
  if (driver_.lastOut().out_flags & PF_OutFlag_SEND_DO_DIALOG) {
    // The dialog runs only when sequence set-up asked for it. For the dialog choice, the file is
    // queued as the answer before the dialog's open request.
    if (choose == Choose::ByDialog) host_.scripts().openDialogAnswers.push_back(file);
    if (PF_Err err = driver_.doDialog(instance_)) {
      error = "the options dialog failed with code " + std::to_string(err);
      return false;
    }
  }
  if (PF_Err err = updateParamsUI()) {
    error = "the parameters-UI update failed with code " + std::to_string(err);
    return false;
  }
  // A group name equal to this string is treated as a failed load. The info panel's non-empty
  // lines are appended to the message.
  if (effectName() == "TSY:(Invalid PB)") {
    error = "the effect could not load " + file;
    for (const InfoPanel::Draw& d : host_.infoPanel().draws())
      for (const InfoPanel::Line& l : d.lines)
        if (l && !l->empty()) error += "\n  " + *l;
    return false;
  }
  return true;
}

std::string EffectSession::effectName() const {
  if (!effect_ || !effect_->group) return "";
  std::string s;
  // UTF-16 units outside ASCII become '?'; no decoding is attempted.
  for (char16_t c : effect_->group->name) s += c < 0x80 ? static_cast<char>(c) : '?';
  return s;
}

const PF_ParamDef& EffectSession::slot(int index) const { return host_.params().of(instance_.effectRef, index); }

std::vector<EffectSession::SlotRun> EffectSession::slotRuns() const {
  std::vector<SlotRun> runs;
  std::string error;
  // The read error is dropped. Callers get only the runs that readFileSlots filled in.
  readFileSlots(host_, file_, runs, error);
  return runs;
}

bool EffectSession::setLayer(int n, const Image& image, std::string& error) {
  // Layer parameters sit at bank indices 1 to 3, and the index n selects the effect parameter
  // directly.
  if (!effect_ || n < 1 || n > 3) {
    error = "layer parameter " + std::to_string(n) + " does not exist";
    return false;
  }
  Project& project = host_.project();
  Item& item = project.addFootage("layer" + std::to_string(n), image.width, image.height);
  worlds_[&item] = worldFromImage(host_.worlds(), image, depth_);
  Layer& layer = project.addLayer(*comp_, &item, "layer" + std::to_string(n));
  // The layer parameter stores the new layer's id, which is how it names that layer.
  effect_->params[n]->value.num[0] = layer.id;
  return true;
}

bool EffectSession::setParameter(const std::string& name, const std::string& text, std::string& error) {
  // The first run with a matching name decides the outcome; later runs with the same name are
  // never reached.
  for (const SlotRun& run : slotRuns()) {
    if (run.name != name) continue;
    if (run.first < 0) {
      error = "parameter '" + name + "' has no slot in the effect (its block is full)";
      return false;
    }
    const PF_ParamDef& first = slot(run.first);
    std::vector<double> v;
    const bool isBool = first.param_type == PF_Param_CHECKBOX;
    if (!(isBool ? parseBools(text, v) : parseNumbers(text, v))) {
      error = "bad value '" + text + "' for parameter '" + name + "'";
      return false;
    }
    // A point takes 2 values, and a run of count slots takes count values. A color is marked 0,
    // meaning it accepts 3 or 4 values. A float3 run with count 3 wants "1,2,3".
    const size_t want = first.param_type == PF_Param_POINT ? 2
                        : first.param_type == PF_Param_COLOR ? 0
                                                             : static_cast<size_t>(run.count);
    if ((want && v.size() != want) || (!want && v.size() != 3 && v.size() != 4)) {
      error = "parameter '" + name + "' (" + run.typeWord + ") takes " +
              (want ? std::to_string(want) : std::string("3 or 4")) + " value(s), not " + std::to_string(v.size());
      return false;
    }
    switch (first.param_type) {
      case PF_Param_POINT:
        effect_->params[run.first]->value.num[0] = v[0];
        effect_->params[run.first]->value.num[1] = v[1];
        return true;
      case PF_Param_COLOR: {
        Value& c = effect_->params[run.first]->value;
        // Colors are stored alpha first, and a missing alpha becomes 1. For example, "0.2,0.4,0.6"
        // stores {1, 0.2, 0.4, 0.6}.
        c.num[0] = v.size() == 4 ? v[3] : 1.0;
        c.num[1] = v[0];
        c.num[2] = v[1];
        c.num[3] = v[2];
        return true;
      }
      case PF_Param_POPUP:
        // The kernel counts choices from 0 while the slot counts from 1. With num_choices = 3,
        // values 0 to 2 are accepted and 2 stores 3, while 3 is refused because 4 > 3.
        if (v[0] < 0 || v[0] + 1 > slot(run.first).u.pd.num_choices || v[0] != std::floor(v[0])) {
          error = "value " + text + " is not a choice of popup '" + name + "'";
          return false;
        }
        effect_->params[run.first]->value.num[0] = v[0] + 1;
        return true;
      default:
        for (int k = 0; k < run.count; ++k) {
          // Checked slot by slot while writing. A fractional value for a later slider fails after
          // the earlier slots were already set.
          if (slot(run.first + k).param_type == PF_Param_SLIDER && v[k] != std::floor(v[k])) {
            error = "parameter '" + name + "' takes whole numbers";
            return false;
          }
          effect_->params[run.first + k]->value.num[0] = v[k];
        }
        return true;
    }
  }
  // Also reached when slotRuns returned no runs at all.
  error = "the file has no parameter called '" + name + "'";
  return false;
}

bool EffectSession::render(int frame, Image& out, std::string& error) {
  PF_EffectWorld* input = inputWorld();
  if (!input) {
    error = "no input layer";
    return false;
  }
  // The output world is made once, at the input's size, and kept for later frames.
  if (!output_) output_ = host_.worlds().create(input->width, input->height, depth_);
  if (!renderInto(frame, *output_, error)) return false;
  out = imageFromWorld(*output_, depth_);
  return true;
}

bool EffectSession::renderInto(int frame, PF_EffectWorld& output, std::string& error) {
  PF_EffectWorld* input = inputWorld();
  if (!input) {
    error = "no input layer";
    return false;
  }
  PluginDriver::Frame f = driver_.frame();
  // Only the time changes; the width and height set in start are kept.
  f.time = frame;
  driver_.setFrame(f);
  SmartRenderCall call(input, &output);
  if (PF_Err err = driver_.smartRender(instance_, call)) {
    error = "frame " + std::to_string(frame) + ": the render failed with code " + std::to_string(err);
    return false;
  }
  return true;
}

void EffectSession::finish() {
  // The hook is cleared even when start never got past global set-up.
  host_.project().layerPixels = nullptr;
  if (!started_) return;
  // Sequence set-down runs only when sequence data exists; global set-down always follows.
  if (instance_.sequence) driver_.sequenceSetdown(instance_);
  driver_.globalSetdown();
  started_ = false;
}

}  // namespace tsyhost
