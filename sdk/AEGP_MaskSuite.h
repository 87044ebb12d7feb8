// Masks: "AEGP Layer Mask Suite" version 5 (structure AEGP_MaskSuite4) lists and creates a layer's masks; "AEGP
// Mask Outline Suite" versions 3 and 2 read and edit the outline held by a mask stream's value.
#pragma once
#include "AE_GeneralPlug.h"

#define kAEGPMaskSuite "AEGP Layer Mask Suite"
#define kAEGPMaskSuiteVersion5 5
#define kAEGPMaskOutlineSuite "AEGP Mask Outline Suite"
#define kAEGPMaskOutlineSuiteVersion3 3
#define kAEGPMaskOutlineSuiteVersion2 2

typedef A_long AEGP_VertexIndex;

struct AEGP_MaskSuite4 {
  A_Err (*AEGP_GetLayerNumMasks)(AEGP_LayerH aegp_layerH, A_long* num_masksPL);
  A_Err (*AEGP_GetLayerMaskByIndex)(AEGP_LayerH aegp_layerH, A_long mask_indexL, AEGP_MaskRefH* maskPH);
  A_Err (*AEGP_DisposeMask)(AEGP_MaskRefH maskH);
  A_Err (*AEGP_CreateNewMask)(AEGP_LayerH layerH, AEGP_MaskRefH* mask_refPH, A_long* mask_indexPL0);
};

struct AEGP_MaskOutlineSuite3 {
  A_Err (*AEGP_IsMaskOutlineOpen)(AEGP_MaskOutlineValH mask_outlineH, A_Boolean* openPB);
  A_Err (*AEGP_SetMaskOutlineOpen)(AEGP_MaskOutlineValH mask_outlineH, A_Boolean openB);
  A_Err (*AEGP_GetMaskOutlineNumSegments)(AEGP_MaskOutlineValH mask_outlineH, A_long* num_segmentsPL);
  A_Err (*AEGP_GetMaskOutlineVertexInfo)(AEGP_MaskOutlineValH mask_outlineH, AEGP_VertexIndex which_pointL,
                                         PF_PathVertex* vertexP);
  A_Err (*AEGP_SetMaskOutlineVertexInfo)(AEGP_MaskOutlineValH mask_outlineH, AEGP_VertexIndex which_pointL,
                                         const PF_PathVertex* vertexP);
  // Inserts a vertex before the given position; the new vertex takes that position.
  A_Err (*AEGP_CreateVertex)(AEGP_MaskOutlineValH mask_outlineH, AEGP_VertexIndex insert_position);
  A_Err (*AEGP_DeleteVertex)(AEGP_MaskOutlineValH mask_outlineH, AEGP_VertexIndex index);
};

// Version 2 has the same functions in the same order.
struct AEGP_MaskOutlineSuite2 {
  A_Err (*AEGP_IsMaskOutlineOpen)(AEGP_MaskOutlineValH mask_outlineH, A_Boolean* openPB);
  A_Err (*AEGP_SetMaskOutlineOpen)(AEGP_MaskOutlineValH mask_outlineH, A_Boolean openB);
  A_Err (*AEGP_GetMaskOutlineNumSegments)(AEGP_MaskOutlineValH mask_outlineH, A_long* num_segmentsPL);
  A_Err (*AEGP_GetMaskOutlineVertexInfo)(AEGP_MaskOutlineValH mask_outlineH, AEGP_VertexIndex which_pointL,
                                         PF_PathVertex* vertexP);
  A_Err (*AEGP_SetMaskOutlineVertexInfo)(AEGP_MaskOutlineValH mask_outlineH, AEGP_VertexIndex which_pointL,
                                         const PF_PathVertex* vertexP);
  A_Err (*AEGP_CreateVertex)(AEGP_MaskOutlineValH mask_outlineH, AEGP_VertexIndex insert_position);
  A_Err (*AEGP_DeleteVertex)(AEGP_MaskOutlineValH mask_outlineH, AEGP_VertexIndex index);
};
