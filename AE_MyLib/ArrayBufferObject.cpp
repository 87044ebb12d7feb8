/*
 * Instantiates the PF_LayerDef array here, matching the header's extern template declaration.
 */
#include "ArrayBufferObject.h"

template class ArrayBufferObject<PF_LayerDef>;
