/*
 * Reads the comment of the first marker on the effect's own layer as UTF-8, and tells whether a
 * text ends like a kernel or graph file name. The comment comes from host-owned memory as UTF-16
 * units. They are counted up to the first zero unit or the end of the block, whichever comes
 * first, then converted.
 */
#include "MarkerComment.h"

#include <cstring>

#include "AEO_Interface.h"
#include "AEO_Layer.h"
#include "AEO_Memory.h"
#include "AEO_Stream.h"
#include "AEO_StreamValue.h"
#include "UTFConvert.h"

aeString firstMarkerComment(PF_InData* in_data) {
  aeString text;
  SPBasicSuite& basic = *in_data->pica_basicP;
  AEO::Interface effect(basic, in_data->effect_ref);
  AEO::Layer layer(basic, effect.GetEffectLayer());
  AEO::Stream markers(basic, layer.GetNewLayerStream(AEGP_LayerStream_MARKER));
  if (markers.GetNumKFs() < 1) return text;
  AEO::Marker marker(markers, 0);
  AEO::Memory comment(basic, marker.GetMarkerString(AEGP_MarkerString_COMMENT));
  // The text is read within the memory the host gave, terminated or not; 2 bytes are only the terminator.
  const unsigned long bytes = comment.GetSize();
  if (bytes <= 2) return text;
  const unsigned short* units = static_cast<const unsigned short*>(comment.Lock());
  if (!units) return text;
  // Example: a block of 11 bytes gives at most 5 units; the odd final byte is never read.
  const unsigned long maxUnits = bytes / 2;
  unsigned long n = 0;
  while (n < maxUnits && units[n]) ++n;
  aeU16string u16;
  u16.assign(units, n);
  comment.Unlock();
  UTFConvert::_16to8(u16, text);
  return text;
}

bool namesKernelOrGraph(const aeString& text) {
  if (text.size() < 5) return false;
  // end points at the last three bytes, so "a.pbk" matches and "a.Pbk" does not.
  const char* end = text.c_str() + text.size() - 3;
  return !std::strcmp(end, "pbk") || !std::strcmp(end, "PBK") || !std::strcmp(end, "pbg") || !std::strcmp(end, "PBG");
}
