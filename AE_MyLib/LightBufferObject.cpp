/*
 * LightBufferObject fills its handle and count from GetLightsH; LightBufferObject2 collects the
 * layers a filter accepts, by default IsLayerLightAndActive, into its own array.
 */
#include "LightBufferObject.h"

template class ArrayBufferObject<Light>;

LightBufferObject::LightBufferObject(PF_InData* in) : HandleArray(in) { GetLightsH(in, &handle, &count); }

LightBufferObject2::LightBufferObject2(PF_InData* in, Composition* composition, LightFilter filter)
    : ArrayBufferObject<Light>(in) {
  ContainLights(in, composition, filter);
}

LightBufferObject2::LightBufferObject2(PF_InData* in, Composition* composition)
    : LightBufferObject2(in, composition, IsLayerLightAndActive) {}

A_Err LightBufferObject2::ContainLights(PF_InData* in, Composition*, LightFilter filter) {
  return CollectLights(in, filter, this);
}
