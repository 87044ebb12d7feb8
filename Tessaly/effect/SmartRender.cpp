// Smart render: the input and output buffers are checked out, the frame is described to the render graph with the
// current slot values, the graph renders with the plug-in's OpenGL context current, and the output node's pixels
// are read back into the output buffer. The classic render command does no rendering.
#include <memory>

#if defined(_WIN32)
#include "SetWGLContext.h"
#else
#include "AEGL_CGL.h"
#endif
#include "AEO_Item.h"
#include "AEO_Layer.h"
#include "ATParameter.h"
#include "CommandHandlers.h"
#include "GlobalData.h"
#include "ImageNode.h"
#include "NodeBase.h"
#include "PF_SmartRender.h"
#include "PF_WorldSuite.h"
#include "ParamValues.h"
#include "SequenceData.h"
#include "aeTextOutput.h"
#include "pbGraph.h"

namespace {

// Bytes per channel: 4 for 32-bit float, 2 for 16-bit, and 1 for any other format, including
// PF_PixelFormat_INVALID.
uint32_t channelSizeOf(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB128: return 4;
    case PF_PixelFormat_ARGB64: return 2;
    default: return 1;
  }
}

// A world's row length in pixels (its byte row length over four channels of that size).
uint32_t rowLengthOf(const PF_EffectWorld& w, uint32_t channelSize) {
  // With rowbytes 4096 and 16-bit channels: 4096 / (4 * 2) = 512 pixels. Row padding can make this
  // larger than the width.
  return static_cast<uint32_t>(w.rowbytes) / (4 * channelSize);
}

// The current values of the bank, one checkout per slot and frame.
class CheckedOutSlots : public ParamValues::SlotSource {
 public:
  explicit CheckedOutSlots(ATParameter& reader) : reader_(reader) {}
  // def_ is overwritten on every call, so the pointer returned stays meaningful only until the
  // next call. It is null when the checkout reported an error.
  const PF_ParamDef* slot(int index) override {
    def_ = reader_.param(index);
    return reader_.err() ? nullptr : &def_;
  }

 private:
  ATParameter& reader_;
  PF_ParamDef def_{};
};

// The world suite is held only around the one query. A failed acquire gives
// PF_Err_BAD_CALLBACK_PARAM.
PF_Err pixelFormat(PF_InData* in_data, const PF_EffectWorld* world, PF_PixelFormat* format) {
  const void* suite = nullptr;
  SPBasicSuite* basic = in_data->pica_basicP;
  if (basic->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &suite) || !suite) return PF_Err_BAD_CALLBACK_PARAM;
  const PF_Err err = static_cast<const PF_WorldSuite2*>(suite)->PF_GetPixelFormat(world, format);
  basic->ReleaseSuite(kPFWorldSuite, kPFWorldSuiteVersion2);
  return err;
}

// The image a layer parameter supplies; a parameter without a layer gives a one-pixel placeholder.
void describeLayer(PF_InData* in_data, const PF_LayerDef& world, int layerIndex, uint32_t channelSize,
                   pbImage& image) {
  image.layerIndex = layerIndex;
  image.originX = image.originY = 0;
  // A zero reserved0 is treated as "no layer chosen". The placeholder is 1x1 with three 8-bit
  // channels and no data.
  if (!world.reserved0) {
    image.width = image.height = image.rowLength = 1;
    image.channelSize = 1;
    image.channelCount = 3;
    image.data = nullptr;
    image.pixelAspect = 1.0f;
    return;
  }
  image.pixelAspect = 1.0f;
  {
    AEO::Layer layer(*in_data->pica_basicP, static_cast<AEGP_LayerH>(world.reserved0));
    AEO::Item item(*in_data->pica_basicP, layer.GetSourceItem());
    // A failure to reach the source item is taken from err and reset to zero, and the pixel aspect
    // then stays 1.
    const A_Err err = item.err;
    item.err = 0;
    if (err == 0) {
      const A_Ratio par = item.GetPixelAspectRatio();
      image.pixelAspect = ParamValues::ratio(par.num, par.den);
    }
  }
  image.width = static_cast<uint32_t>(world.width);
  image.height = static_cast<uint32_t>(world.height);
  image.channelSize = channelSize;
  image.channelCount = 4;
  image.rowLength = rowLengthOf(world, channelSize);
  image.data = world.data;
}

// Fills inputs 1 to 3 from the graph's layer image nodes and brings each slotted parameter to its
// current value. It then renders, reads the output node back into the host's output world and
// clears the graph. The layer checkouts are kept in layers until after the read-back.
void renderGraph(PF_InData* in_data, pbGraph& graph, RenderInfo& info, ATParameter& main, PF_EffectWorld& output) {
  const uint32_t channelSize = info.output.channelSize;
  std::unique_ptr<ATParameter> layers[3];
  int next = 0;
  // At most three layers are taken. Nodes with layerIndex 0 (input 0, the effect's own layer) or
  // -1 are skipped, and the k-th accepted node fills inputs[k + 1].
  for (int n = 0; n < graph.numImageNodes() && next < 3; ++n) {
    const ImageNode* node = graph.getImageNodeByIndex(n);
    if (!node || node->layerIndex <= 0) continue;
    layers[next].reset(new ATParameter(in_data));
    const PF_ParamDef def = layers[next]->param(node->layerIndex);
    const PF_LayerDef& world = def.u.ld;
    // The render size grows to the largest layer. For example, a 1920x1080 input with a 2048x1024
    // layer renders at 2048x1080.
    if (static_cast<uint32_t>(world.width) > info.output.width) info.output.width = world.width;
    if (static_cast<uint32_t>(world.height) > info.output.height) info.output.height = world.height;
    describeLayer(in_data, world, node->layerIndex, channelSize, info.inputs[next + 1]);
    ++next;
  }

  const float dx = info.downsamplingX, dy = info.downsamplingY;
  CheckedOutSlots slots(main);
  // Parameters with aeIndex -1 got no slot and keep their value. The downsampling factors go with
  // each value so spatial values can follow the render scale.
  for (pbGraph::Parameter* p : graph.parameters)
    if (p && p->aeIndex >= 0) p->value = ParamValues::currentValue(p->description, p->aeIndex, slots, dx, dy);

  graph.render(info);

  RenderInfo readBack;
  readBack.output.originX = output.origin_x;
  readBack.output.originY = output.origin_y;
  readBack.output.width = static_cast<uint32_t>(output.width);
  readBack.output.height = static_cast<uint32_t>(output.height);
  readBack.output.channelSize = channelSize;
  readBack.output.channelCount = 4;
  readBack.output.data = output.data;
  readBack.output.rowLength = rowLengthOf(output, channelSize);
  // Read-back happens only when outputNodeIndex names an existing, non-null node; otherwise the
  // output world is left as the host gave it.
  if (graph.outputNodeIndex >= 0 && static_cast<size_t>(graph.outputNodeIndex) < graph.nodes.size())
    if (NodeBase* out = graph.nodes[graph.outputNodeIndex]) out->ReadPixels(readBack.output);
  graph.clear();
  // The layer checkouts are released in the reverse order of taking them.
  for (int i = 2; i >= 0; --i) layers[i].reset();
}

}  // namespace

// Each way out before renderGraph returns PF_Err_NONE without writing the output: no global data,
// no usable GL context, no live sequence data, or no valid cached graph. A callback error or a
// missing world is returned as an error instead.
PF_Err SmartRender(PF_InData* in_data, PF_OutData*, PF_SmartRenderExtra* extra) {
  if (!extra || !extra->cb || !extra->cb->checkout_layer_pixels || !extra->cb->checkout_output)
    return PF_Err_BAD_CALLBACK_PARAM;
  PF_EffectWorld* input = nullptr;
  PF_EffectWorld* output = nullptr;
  if (PF_Err err = extra->cb->checkout_layer_pixels(in_data->effect_ref, 0, &input)) return err;
  if (PF_Err err = extra->cb->checkout_output(in_data->effect_ref, &output)) return err;
  if (!input || !output) return PF_Err_BAD_CALLBACK_PARAM;
  PF_PixelFormat format = PF_PixelFormat_INVALID;
  if (PF_Err err = pixelFormat(in_data, output, &format)) return err;

  GlobalData* global = GlobalData::fromHandle(in_data->global_data);
#if defined(_WIN32)
  // Without global data there is no context to make current.
  if (!global) return PF_Err_NONE;
  SetWGLContext use(global->glContext);
  // A context that failed or lacks what GLEW must load: no OpenGL work at all.
  if (!use.ready()) return PF_Err_NONE;
#else
  if (!global || !global->glContext) return PF_Err_NONE;
  SetCGLContext use(global->glContext);
#endif

  const uint32_t channelSize = channelSizeOf(format);
  ATParameter main(in_data);
  RenderInfo info;
  const float aspect = ParamValues::ratio(in_data->pixel_aspect_ratio.num, in_data->pixel_aspect_ratio.den);
  info.output.pixelAspect = aspect;
  info.output.channelSize = channelSize;
  info.output.channelCount = 4;
  // The render size starts at the input's size; renderGraph may enlarge it for larger layers.
  info.output.width = static_cast<uint32_t>(input->width);
  info.output.height = static_cast<uint32_t>(input->height);
  // The row length comes from the output world, while the size comes from the input.
  info.output.rowLength = rowLengthOf(*output, channelSize);
  info.downsamplingX = ParamValues::ratio(in_data->downsample_x.num, in_data->downsample_x.den);
  info.downsamplingY = ParamValues::ratio(in_data->downsample_y.num, in_data->downsample_y.den);
  pbImage& in = info.inputs[0];
  in.layerIndex = 0;
  in.pixelAspect = aspect;
  in.channelSize = channelSize;
  in.channelCount = 4;
  in.originX = input->origin_x;
  in.originY = input->origin_y;
  in.width = static_cast<uint32_t>(input->width);
  in.height = static_cast<uint32_t>(input->height);
  in.rowLength = rowLengthOf(*input, channelSize);
  in.data = input->data;

  // live gives null for a handle that still holds a flat record, so such an instance renders
  // nothing. The graph is found by file path in the cache that prepareGraph fills.
  const SequenceData* seq = SequenceData::live(global, in_data->sequence_data);
  pbGraph* graph = seq ? global->cache.getObject(seq->filepath.c_str()) : nullptr;
  if (graph && graph->isValid()) renderGraph(in_data, *graph, info, main, *output);
  return PF_Err_NONE;
}

// The classic render command only logs its entry.
PF_Err Render(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*) {
  _printf("Entry Render\n");
  return PF_Err_NONE;
}
