// A new instance can take its file from the comment of the first marker on its layer.
#pragma once
#include "AE_Effect.h"
#include "aeString.h"

// The comment of the first marker on the effect's layer, as UTF-8; empty when there is none.
aeString firstMarkerComment(PF_InData* in_data);

// True when the text ends in exactly "pbk", "PBK", "pbg" or "PBG" and is at least 5 bytes long.
bool namesKernelOrGraph(const aeString& text);
