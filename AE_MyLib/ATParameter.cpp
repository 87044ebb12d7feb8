/*
 * Caches one checked-out parameter: param compares the requested index and time with the held ones
 * and calls take only on a change. The value helpers read one field of that definition and convert
 * it.
 */
#include "ATParameter.h"

#include <cstring>

#include "AEO_Base.h"
#include "AEO_ProjectSuites.h"

ATParameter::ATParameter(PF_InData const* in_data)
    : err_(PF_Err_NONE), in_data_(in_data), time_(in_data->current_time), index_(0), held_(false) {
  std::memset(&def_, 0, sizeof def_);
  // Checking out parameter 0 here means a first param(0) at the current time returns without a
  // host call.
  take(0, time_);
}

ATParameter::~ATParameter() {
  // Only a successful checkout is given back; a failed one left nothing held.
  if (held_) in_data_->inter.checkin_param(in_data_->effect_ref, &def_);
}

// The held value always goes back before the next checkout; a failed checkout leaves nothing to give back and
// an empty definition rather than the one just returned.
void ATParameter::take(int i, A_long t) {
  if (held_) in_data_->inter.checkin_param(in_data_->effect_ref, &def_);
  held_ = false;
  index_ = i;
  time_ = t;
  std::memset(&def_, 0, sizeof def_);
  err_ = in_data_->inter.checkout_param(in_data_->effect_ref, i, t, in_data_->time_step, in_data_->time_scale, &def_);
  held_ = err_ == PF_Err_NONE;
}

PF_ParamDef ATParameter::param(int i) { return param(i, in_data_->current_time); }

PF_ParamDef ATParameter::param(int i, int t) {
  // Example: holding parameter 2 at time 0, param(2, 0) returns the cached copy while param(3, 0)
  // checks 2 in and 3 out.
  if (i != index_ || t != time_) take(i, t);
  return def_;
}

namespace {
constexpr double kFixedOne = 65536.0;
constexpr double kRadiansPerDegree = 0.017453292519943295;

double ratio(PF_RationalScale s) { return static_cast<double>(s.num) / static_cast<double>(s.den); }

// Example: alpha 255, red 16, green 32, blue 64 gives 0x402010FF.
uint32_t color(const PF_ParamDef& d) {
  const PF_Pixel& p = d.u.cd.value;
  return static_cast<uint32_t>(p.alpha) | static_cast<uint32_t>(p.red) << 8 | static_cast<uint32_t>(p.green) << 16 |
         static_cast<uint32_t>(p.blue) << 24;
}
}  // namespace

double ATParameter::valueFromFixed(int i) { return param(i).u.fd.value / kFixedOne; }
double ATParameter::valueFromFixed(int i, int t) { return param(i, t).u.fd.value / kFixedOne; }

// Example: 90 degrees is stored as 5898240; dividing by 65536 gives 90, and converting gives about
// 1.5708.
double ATParameter::angleInRadian(int i) { return param(i).u.ad.value / kFixedOne * kRadiansPerDegree; }
double ATParameter::angleInRadian(int i, int t) { return param(i, t).u.ad.value / kFixedOne * kRadiansPerDegree; }

double ATParameter::valueFromPointX(int i) {
  const double d = ratio(in_data_->downsample_x);
  // Example: x_value 6553600 is 100 layer pixels; at downsample 1/2 the ratio is 0.5, giving 200
  // full-resolution pixels.
  return param(i).u.td.x_value / kFixedOne / d;
}
double ATParameter::valueFromPointX(int i, int t) {
  const double d = ratio(in_data_->downsample_x);
  return param(i, t).u.td.x_value / kFixedOne / d;
}

double ATParameter::valueFromPointY(int i) {
  const double d = ratio(in_data_->downsample_y);
  return param(i).u.td.y_value / kFixedOne / d;
}
double ATParameter::valueFromPointY(int i, int t) {
  const double d = ratio(in_data_->downsample_y);
  return param(i, t).u.td.y_value / kFixedOne / d;
}

uint32_t ATParameter::valueColor(int i) { return color(param(i)); }
uint32_t ATParameter::valueColor(int i, int t) { return color(param(i, t)); }

// Does nothing without call data or a basic suite, and reports PF_Err_NONE whatever the host
// returned.
PF_Err MakePopup(PF_InData* in_data, char const* label) {
  if (in_data && in_data->pica_basicP)
    AEO::callOnce(*in_data->pica_basicP, &PF_EffectUISuite1::PF_SetOptionsButtonName, in_data->effect_ref, label);
  return PF_Err_NONE;
}
