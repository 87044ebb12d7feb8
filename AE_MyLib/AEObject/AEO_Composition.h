// AEO::Composition: one composition, borrowed. What a camera set-up asks of it (its item, layers, work area and
// the host's default camera distance), and a way to add a null layer to it.
#pragma once
#include "AEO_Base.h"
#include "AEO_ProjectSuites.h"

namespace AEO {

class Composition : public ObjectBase {
 public:
  Composition(SPBasicSuite& basic, AEGP_CompH composition);
  Composition(const Composition&) = delete;
  Composition& operator=(const Composition&) = delete;

  AEGP_CompH GetHandle() const { return composition_; }

  // ---- layer suite; layers are the composition's, not the caller's
  A_long GetNumLayers() const;
  AEGP_LayerH GetLayerByIndex(int index) const;
  // Id 0 names no layer: null without asking the host.
  AEGP_LayerH GetLayerFromLayerID(int id) const;

  // ---- comp suite
  AEGP_ItemH GetItem() const;
  AEGP_LayerH CreateNull(char const* name, A_Time const* duration);
  A_Time GetWorkAreaStart() const;
  A_Time GetWorkAreaDuration() const;

  // ---- camera suite, acquired for this call alone
  double GetDefaultCameraDistanceToImagePlane() const;

 private:
  AEGP_CompH composition_;
  Suite<AEGP_CompSuite5> compSuite_;
  Suite<AEGP_LayerSuite6> layerSuite_;
};

}  // namespace AEO
