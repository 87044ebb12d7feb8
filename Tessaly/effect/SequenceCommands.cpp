// The commands that create, flatten, rebuild and end an instance's sequence data.
#include <cstdint>
#include <memory>

#include "AEO_AdvApp.h"
#include "CommandHandlers.h"
#include "GlobalData.h"
#include "MarkerComment.h"
#include "PortableC.h"
#include "Relinking.h"
#include "SequenceData.h"

namespace {

// A flat record locked for reading; unlocked again however the reading ends, since building the instance from it
// can run out of host memory.
struct LockedRecord {
  LockedRecord(const PF_UtilCallbacks* u, PF_Handle h)
      : utils(u), handle(h), data(u->host_lock_handle(h)),
        size((data && u->host_get_handle_size) ? u->host_get_handle_size(h) : 0) {}
  ~LockedRecord() {
    if (data) utils->host_unlock_handle(handle);
  }
  LockedRecord(const LockedRecord&) = delete;
  LockedRecord& operator=(const LockedRecord&) = delete;

  const PF_UtilCallbacks* utils;
  PF_Handle handle;
  const void* data;
  size_t size;
};

// Once while the plug-in is loaded, in the Info panel and the error log: instances whose record a later version
// wrote keep it and render nothing.
void tellOfLaterRecord(PF_InData* in_data, GlobalData& global, uint32_t version) {
  if (global.toldOfLaterRecord) return;
  global.toldOfLaterRecord = true;
  AEO::AdvApp::InfoDrawText(*in_data->pica_basicP, "This project was saved by a newer version of Tessaly.",
                            "Its Tessaly effects are kept as saved and render nothing.");
  char text[256];
  MP_sprintf(text, sizeof text,
             "This project was saved by a newer version of Tessaly (effect data of version %u; this version reads "
             "versions 0 and %u). Its Tessaly effects are kept as saved and render nothing.\n\n",
             static_cast<unsigned>(version), static_cast<unsigned>(SerializedSequenceData::kCurrentVersion));
  global.appendToErrorLog(text);
}

}  // namespace

PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
  SequenceData::dispose(in_data, out_data->sequence_data);
  out_data->sequence_data = nullptr;
  if (!GlobalData::fromHandle(in_data->global_data)) return PF_Err_INTERNAL_STRUCT_DAMAGED;

  // Owned here until the host has its handle: a suite or memory the host refuses on the way ends the command by
  // an exception, and the new instance must not outlive it.
  std::unique_ptr<SequenceData> seq(new SequenceData());
  if (!seq) return PF_Err_INTERNAL_STRUCT_DAMAGED;

  const aeString comment = firstMarkerComment(in_data);
  if (namesKernelOrGraph(comment)) {
    seq->setFilepath(comment.c_str());
    GlobalData::current()->prepareGraph(in_data, seq->filepath.c_str(), true);
    seq->loadedFromMarker = true;
  }

  if (!seq->loadedFromMarker) out_data->out_flags |= PF_OutFlag_SEND_DO_DIALOG;
  out_data->sequence_data = getHandle(seq.release());
  return PF_Err_NONE;
}

PF_Err SequenceResetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output) {
  if (!in_data->sequence_data) {
    SequenceSetup(in_data, out_data, params, output);
    return out_data->sequence_data ? PF_Err_NONE : PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  const GlobalData* global = GlobalData::fromHandle(in_data->global_data);
  if (!global) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  if (SequenceData::live(global, in_data->sequence_data)) return PF_Err_NONE;

  // The new instance is owned here, and the flat record kept, until relinking and loading are over: host memory
  // refused on the way ends the command by an exception, and the host must then still hold its record as it was
  // and nothing of the new instance.
  std::unique_ptr<SequenceData> seq;
  uint32_t laterVersion = 0;
  {
    LockedRecord flat(in_data->utils, in_data->sequence_data);
    // Read as empty, the record would lose the instance's file once it is replaced.
    if (!flat.data) return PF_Err_OUT_OF_MEMORY;
    const SerializedSequenceData::Contents contents = SerializedSequenceData::read(flat.data, flat.size);
    laterVersion = contents.laterVersion;
    seq.reset(new SequenceData(contents));
  }
  if (!seq) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  if (seq->keepsLaterRecord()) tellOfLaterRecord(in_data, *GlobalData::current(), laterVersion);

  // Loading is best effort: a file still missing leaves the instance showing that it has no valid kernel. It needs
  // only the path, not the instance.
  relinkMissingFile(*in_data->pica_basicP, seq->filepath);
  if (!seq->filepath.empty()) GlobalData::current()->prepareGraph(in_data, seq->filepath.c_str(), false);

  SequenceData::dispose(in_data, out_data->sequence_data);
  out_data->sequence_data = getHandle(seq.release());
  return PF_Err_NONE;
}

PF_Err SequenceFlatten(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
  PF_Handle h = in_data->sequence_data;
  if (!h) {
    SequenceData::dispose(in_data, out_data->sequence_data);
    out_data->sequence_data = nullptr;
    return PF_Err_NONE;
  }
  SequenceData* seq = SequenceData::live(GlobalData::fromHandle(in_data->global_data), h);
  if (!seq) {
    // Already flat: the record is what the host asked for.
    out_data->sequence_data = h;
    return PF_Err_NONE;
  }
  PF_Handle record = seq->serialize(in_data);
  if (!record) {
    // Keep the instance alive rather than lose its file; the host may try again.
    out_data->sequence_data = h;
    return PF_Err_OUT_OF_MEMORY;
  }
  out_data->sequence_data = record;
  delete seq;
  return PF_Err_NONE;
}

PF_Err SequenceSetdown(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
  SequenceData::dispose(in_data, in_data->sequence_data);
  out_data->sequence_data = nullptr;
  return PF_Err_NONE;
}
