// ATParameter: reads the effect's parameter values through the host's parameter checkout, holding exactly one
// parameter at a time and checking it in again when it moves on or ends. A layer parameter's pixels stay valid
// while the reader holds it. Only valid during the command whose call data it was built with.
//
// MakePopup: the label of the effect's Options button.
#pragma once
#include <cstdint>

#include "AE_Effect.h"

class ATParameter {
 public:
  // Checks out parameter 0 at the current time.
  explicit ATParameter(PF_InData const* in_data);
  ~ATParameter();
  ATParameter(const ATParameter&) = delete;
  ATParameter& operator=(const ATParameter&) = delete;

  // Parameter i at the current time, or at time t; read again from the host only when the index or the time
  // differs from the one held.
  PF_ParamDef param(int i);
  PF_ParamDef param(int i, int t);
  // The parameter held, without a host call.
  PF_ParamDef param() const { return def_; }
  // The result of the last checkout.
  PF_Err err() const { return err_; }

  // 16.16 fixed point as a number.
  double valueFromFixed(int i);
  double valueFromFixed(int i, int t);
  // An angle in degrees (16.16) as radians.
  double angleInRadian(int i);
  double angleInRadian(int i, int t);
  // A point's coordinate in full-resolution pixels.
  double valueFromPointX(int i);
  double valueFromPointX(int i, int t);
  double valueFromPointY(int i);
  double valueFromPointY(int i, int t);
  // A colour's four bytes (alpha, red, green, blue) as they lie in memory, read as a little-endian word.
  uint32_t valueColor(int i);
  uint32_t valueColor(int i, int t);

 private:
  void take(int i, A_long t);

  PF_Err err_;
  PF_InData const* in_data_;
  PF_ParamDef def_;
  A_long time_;
  int32_t index_;
  bool held_;  // whether def_ came from a checkout that succeeded, and so must be checked in
};

PF_Err MakePopup(PF_InData* in_data, char const* label);
