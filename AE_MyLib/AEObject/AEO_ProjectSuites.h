// The names and versions under which the wrappers of project objects acquire their suites. Several wrappers
// share a suite, so each structure is tied to its name and version here, once.
#pragma once
#include "AEGP_CameraLightSuites.h"
#include "AEGP_CompSuite.h"
#include "AEGP_EffectSuite.h"
#include "AEGP_ItemSuite.h"
#include "AEGP_KeyframeSuite.h"
#include "AEGP_LayerSuite.h"
#include "AEGP_MarkerSuite.h"
#include "AEGP_MaskSuite.h"
#include "AEGP_PFInterfaceSuite.h"
#include "AEGP_StreamSuite.h"
#include "AEGP_TextSuites.h"
#include "AEO_Suite.h"
#include "PF_EffectSuites.h"
#include "PF_ParamUtilsSuite.h"

// Each line ties one suite structure to the name and version under which it is acquired. The
// number in a structure's name need not equal that of its version constant: AEGP_StreamSuite4 is
// taken at kAEGPStreamSuiteVersion9, and AEGP_LayerSuite6 at kAEGPLayerSuiteVersion12.
// AEGP_LayerSuite11 has a separate line, which the layer wrapper uses for localized names and the
// active layer. Editing a line changes what every wrapper sharing that structure asks the host
// for.
AEO_SUITE(AEGP_EffectSuite3, kAEGPEffectSuite, kAEGPEffectSuiteVersion3)
AEO_SUITE(AEGP_StreamSuite4, kAEGPStreamSuite, kAEGPStreamSuiteVersion9)
AEO_SUITE(AEGP_DynamicStreamSuite4, kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion5)
AEO_SUITE(AEGP_KeyframeSuite4, kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion4)
AEO_SUITE(AEGP_MarkerSuite2, kAEGPMarkerSuite, kAEGPMarkerSuiteVersion2)
AEO_SUITE(AEGP_TextDocumentSuite1, kAEGPTextDocumentSuite, kAEGPTextDocumentSuiteVersion1)
AEO_SUITE(AEGP_MaskOutlineSuite3, kAEGPMaskOutlineSuite, kAEGPMaskOutlineSuiteVersion3)
AEO_SUITE(AEGP_MaskOutlineSuite2, kAEGPMaskOutlineSuite, kAEGPMaskOutlineSuiteVersion2)
AEO_SUITE(AEGP_PFInterfaceSuite1, kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1)
AEO_SUITE(PF_PathQuerySuite1, kPFPathQuerySuite, kPFPathQuerySuiteVersion1)
AEO_SUITE(PF_PathDataSuite1, kPFPathDataSuite, kPFPathDataSuiteVersion1)
AEO_SUITE(PF_EffectUISuite1, kPFEffectUISuite, kPFEffectUISuiteVersion1)
AEO_SUITE(PF_ParamUtilsSuite1, kPFParamUtilsSuite, kPFParamUtilsSuiteVersion1)
AEO_SUITE(AEGP_ItemSuite8, kAEGPItemSuite, kAEGPItemSuiteVersion13)
AEO_SUITE(AEGP_LayerSuite6, kAEGPLayerSuite, kAEGPLayerSuiteVersion12)
AEO_SUITE(AEGP_LayerSuite11, kAEGPLayerSuite, kAEGPLayerSuiteVersion11)
AEO_SUITE(AEGP_MaskSuite4, kAEGPMaskSuite, kAEGPMaskSuiteVersion5)
AEO_SUITE(AEGP_CameraSuite2, kAEGPCameraSuite, kAEGPCameraSuiteVersion2)
AEO_SUITE(AEGP_LightSuite2, kAEGPLightSuite, kAEGPLightSuiteVersion2)
AEO_SUITE(AEGP_TextLayerSuite1, kAEGPTextLayerSuite, kAEGPTextLayerSuiteVersion1)
AEO_SUITE(AEGP_CompSuite5, kAEGPCompSuite, kAEGPCompSuiteVersion11)
