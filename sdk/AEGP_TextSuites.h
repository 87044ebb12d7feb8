// Text: "AEGP Text Layer Suite" version 1 (the outlines of a text layer's glyphs) and "AEGP Text Document Suite"
// version 1 (the text of a text-document stream value).
#pragma once
#include "AE_GeneralPlug.h"

#define kAEGPTextLayerSuite "AEGP Text Layer Suite"
#define kAEGPTextLayerSuiteVersion1 1
#define kAEGPTextDocumentSuite "AEGP Text Document Suite"
#define kAEGPTextDocumentSuiteVersion1 1

struct AEGP_TextLayerSuite1 {
  // New outlines that the caller disposes of.
  A_Err (*AEGP_GetNewTextOutlines)(AEGP_LayerH layerH, const A_Time* layer_timePT, AEGP_TextOutlinesH* outlinesPH);
  A_Err (*AEGP_DisposeTextOutlines)(AEGP_TextOutlinesH outlinesH);
  A_Err (*AEGP_GetNumTextOutlines)(AEGP_TextOutlinesH outlinesH, A_long* num_outlinesPL);
};

struct AEGP_TextDocumentSuite1 {
  // The document's text as UTF-16 in a new memory handle that the caller frees.
  A_Err (*AEGP_GetNewText)(AEGP_PluginID aegp_plugin_id, AEGP_TextDocumentH text_documentH,
                           AEGP_MemHandle* unicodePH);
  A_Err (*AEGP_SetText)(AEGP_TextDocumentH text_documentH, const A_u_short* unicodePS, A_long lengthL);
};
