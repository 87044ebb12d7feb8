// AEO::Interface: the calling effect's own reference from the call data, borrowed. The way from an effect
// command into the project: the effect's layer, the effect itself, composition time, the camera and the paths.
#pragma once
#include "AEO_Base.h"
#include "AEO_ProjectSuites.h"

namespace AEO {

class Interface : public ObjectBase {
 public:
  Interface(SPBasicSuite& basic, PF_ProgPtr effectRef);
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  // The layer the effect is applied to, borrowed.
  AEGP_LayerH GetEffectLayer() const;
  // A new reference to the calling effect, which the caller disposes of (an AEO::Effect does).
  AEGP_EffectRefH GetNewEffectForEffect() const;
  A_Time ConvertEffectToCompTime(int value, unsigned int scale) const;
  A_Time ConvertEffectToCompTime(A_Time const& time) const;
  AEGP_LayerH GetEffectCamera(A_Time const* compTime) const;
  static AEGP_LayerH GetEffectCamera(PF_ProgPtr effectRef, A_Time const* compTime);

  A_long NumPaths() const;
  PF_PathID PathInfo(int index) const;

 private:
  PF_ProgPtr effectRef_;
  Suite<AEGP_PFInterfaceSuite1> suite_;
  Suite<PF_PathQuerySuite1> pathQuerySuite_;
};

}  // namespace AEO
