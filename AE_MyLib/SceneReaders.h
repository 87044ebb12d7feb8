// Readers of the 3-D scene around the calling effect: its composition, active camera and lights as the plain
// records of SceneRecords.h, a light filter, and a project item rendered into a new 8-bit world. Each reader
// loads the suites it needs on first use and gives them back before it returns; a suite the host lacks throws 516
// out of the reader, with everything the reader took from the host given back first. Stream values are read at
// the effect's current time converted to composition time.
#pragma once
#include "AE_Effect.h"
#include "AE_GeneralPlug.h"
#include "ArrayBufferObject.h"
#include "SceneRecords.h"

// Size, pixel aspect and default camera distance of the effect layer's composition; the first host error.
A_Err GetComp(PF_InData const* in_data, Composition* comp);
// The composition's active camera; -1, with the record untouched, when there is none or the host cannot say
// which; otherwise the first host error, the fields read before it filled.
A_Err GetCam(PF_InData const* in_data, Camera* cam);
// Both records, the camera corrected for the pixel aspect, or the host's default camera when there is no active
// one. Only the composition's error is returned; when reading the composition fails, the camera is not asked for
// and its record is left untouched.
A_Err GetCompCamW(PF_InData* in_data, Composition* comp, Camera* cam);
// A new host handle holding a Light record for every light layer whose video is on, in layer order, which the
// caller disposes of; none gives a null handle and count 0. A host error in the second pass leaves the handle
// with the lights read before it (the rest zero); any other failure hands out nothing, among them more records
// than a handle's 32-bit size holds (PF_Err_OUT_OF_MEMORY, as for a handle the host does not give).
A_Err GetLightsH(PF_InData* in_data, char*** lightsH, int* count);
// A light filter: true takes the layer.
typedef bool (*LightFilter)(PF_InData* in_data, AEGP_LayerH layer);
// GetLightsH with the layers that filter takes (it alone decides, the layer need not be a light; it is never
// given a null layer) and the records in *lights, sized with alloc to the number taken. None taken leaves the
// array as it was and returns 0; a refused alloc ends the collection with its error, the array as alloc left it.
A_Err CollectLights(PF_InData* in_data, LightFilter filter, ArrayBufferObject<Light>* lights);
// One light layer's record at a composition time; the first host error, the fields after it not meaningful.
A_Err ContainLightParamFromLayer(PF_InData* in_data, AEGP_LayerH layer, A_Time time, Light* light);
// True for a light layer whose video is on and whose span (in point to in point + duration, both included)
// holds the effect's current time. A layer the host cannot answer for is not accepted.
bool IsLayerLightAndActive(PF_InData* in_data, AEGP_LayerH layer);
// True when the layer's name begins with the prefix, byte for byte (an empty prefix always matches). A name the
// host cannot give compares as the empty name.
bool LayerMatchNameBegin(PF_InData* in_data, AEGP_LayerH layer, char const* prefix);
// Renders the item at the time (null: 0) and the effect's downsampling into a new 8-bit world in *out, which the
// caller disposes of with the utility callbacks; 16-bit and float renders are converted pixel by pixel. Host
// options that give no render options leave *out untouched and return 0; after a failure *out holds no world.
A_Err NewWorld8FromItem(PF_InData* in_data, int pluginId, AEGP_ItemH item, A_Time* time, PF_LayerDef* out);
