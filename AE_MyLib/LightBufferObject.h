// The lights of the effect's composition as Light records in one host memory handle. LightBufferObject holds the
// visible lights (GetLightsH); LightBufferObject2 the layers a filter takes, by default the lights that are on at
// the effect's current time. Both read the scene once, when they are made, and dispose of the handle when they
// die. Host errors are dropped: an empty buffer stands for no lights as well as for a failure. A suite the host
// lacks throws 516 out of the constructor, with the handle given back.
#pragma once
#include "ArrayBufferObject.h"
#include "HandleArray.h"
#include "SceneReaders.h"
#include "SceneRecords.h"

class LightBufferObject : public HandleArray {
 public:
  explicit LightBufferObject(PF_InData* in_data);

  int GetNumLights() const { return count; }
  // Record i, or null when i is not one of 0 to GetNumLights() - 1.
  Light* GetLightP(int i) const { return static_cast<Light*>(element(i, sizeof(Light))); }
};

class LightBufferObject2 : public ArrayBufferObject<Light> {
 public:
  // The composition is found from the effect's layer; the argument is not consulted.
  LightBufferObject2(PF_InData* in_data, Composition* composition, LightFilter filter);
  LightBufferObject2(PF_InData* in_data, Composition* composition);

 private:
  A_Err ContainLights(PF_InData* in_data, Composition* composition, LightFilter filter);
};

extern template class ArrayBufferObject<Light>;
