#include "EntryPoint.h"

#include "CommandHandlers.h"
#include "GlobalData.h"
#include "aeLibInit.h"

namespace {

struct Call {
  PF_InData* in;
  PF_OutData* out;
  PF_ParamDef** params;
  PF_LayerDef* output;
  void* extra;
};

struct Entry {
  PF_Err (*handler)(const Call&);
  bool writesOutData;
};

// Indexed by command code; commands without a handler (null) are answered with success.
const Entry kDispatch[] = {
    /* PF_Cmd_ABOUT */ {[](const Call& c) { return About2(c.in); }, false},
    /* PF_Cmd_GLOBAL_SETUP */ {[](const Call& c) { return GlobalSetup(c.in, c.out, c.params, c.output); }, true},
    /* PF_Cmd_UNUSED_0 */ {nullptr, false},
    /* PF_Cmd_GLOBAL_SETDOWN */ {[](const Call& c) { return GlobalSetdown(c.in); }, false},
    /* PF_Cmd_PARAMS_SETUP */ {[](const Call& c) { return ParamsSetup(c.in, c.out, c.params, c.output); }, true},
    /* PF_Cmd_SEQUENCE_SETUP */
    {[](const Call& c) { return SequenceSetup(c.in, c.out, c.params, c.output); }, true},
    /* PF_Cmd_SEQUENCE_RESETUP */
    {[](const Call& c) { return SequenceResetup(c.in, c.out, c.params, c.output); }, true},
    /* PF_Cmd_SEQUENCE_FLATTEN */
    {[](const Call& c) { return SequenceFlatten(c.in, c.out, c.params, c.output); }, true},
    /* PF_Cmd_SEQUENCE_SETDOWN */
    {[](const Call& c) { return SequenceSetdown(c.in, c.out, c.params, c.output); }, true},
    /* PF_Cmd_DO_DIALOG */ {[](const Call& c) { return DoDialog(c.in, c.out, c.params); }, true},
    /* PF_Cmd_FRAME_SETUP */ {nullptr, false},
    /* PF_Cmd_RENDER */ {[](const Call& c) { return Render(c.in, c.out, c.params, c.output); }, true},
    /* PF_Cmd_FRAME_SETDOWN */ {nullptr, false},
    /* PF_Cmd_USER_CHANGED_PARAM */
    {[](const Call& c) {
       return HandleChangedParam(c.in, c.out, c.params, c.output, static_cast<PF_UserChangedParamExtra*>(c.extra));
     },
     true},
    /* PF_Cmd_UPDATE_PARAMS_UI */
    {[](const Call& c) { return UpdataParamsUI(c.in, c.out, c.params, c.output); }, true},
    /* PF_Cmd_EVENT */ {nullptr, false},
    /* PF_Cmd_GET_EXTERNAL_DEPENDENCIES */ {nullptr, false},
    /* PF_Cmd_COMPLETELY_GENERAL */ {nullptr, false},
    /* PF_Cmd_QUERY_DYNAMIC_FLAGS */ {nullptr, false},
    /* PF_Cmd_AUDIO_RENDER */ {nullptr, false},
    /* PF_Cmd_AUDIO_SETUP */ {nullptr, false},
    /* PF_Cmd_AUDIO_SETDOWN */ {nullptr, false},
    /* PF_Cmd_ARBITRARY_CALLBACK */ {nullptr, false},
    /* PF_Cmd_SMART_PRE_RENDER */
    {[](const Call& c) { return PreRender(c.in, c.out, static_cast<PF_PreRenderExtra*>(c.extra)); }, true},
    /* PF_Cmd_SMART_RENDER */
    {[](const Call& c) { return SmartRender(c.in, c.out, static_cast<PF_SmartRenderExtra*>(c.extra)); }, true},
};
static_assert(sizeof kDispatch / sizeof kDispatch[0] == PF_Cmd_SMART_RENDER + 1, "one entry per command code");

PF_Err dispatch(PF_Cmd cmd, const Call& call) {
  if (cmd < 0 || cmd > PF_Cmd_SMART_RENDER || !kDispatch[cmd].handler) return PF_Err_NONE;
  const Entry& e = kDispatch[cmd];
  // Every handler reads the call data, and most write results back; without them there is nothing to do safely.
  if (!call.in || (e.writesOutData && !call.out)) return PF_Err_BAD_CALLBACK_PARAM;
  return e.handler(call);
}

// The host's id for the plug-in, kept in the global data once global set-up has registered it.
int pluginIDOf(const PF_InData* in_data) {
  const GlobalData* g = in_data ? GlobalData::fromHandle(in_data->global_data) : nullptr;
  return g ? g->pluginID : 0;
}

}  // namespace

// Nothing may unwind into the host: the one code thrown on purpose (a suite the host cannot give) is returned as
// it is, anything else becomes the host's internal-error code. The context is a local, so it is gone on every path
// before the result reaches the host.
extern "C" TSY_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                            PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
  try {
    aeLibInit context(cmd, pluginIDOf(in_data), in_data);
    return dispatch(cmd, Call{in_data, out_data, params, output, extra});
  } catch (int err) {
    return err;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}
