// One effect instance's data: the kernel or graph file it uses and three flags. A live object sits in a host
// handle and is listed in the global data's sequenceHandles; any other sequence-data handle holds a flat record
// (SerializedSequenceData).
#pragma once
#include "AE_Effect.h"
#include "SerializedSequenceData.h"
#include "aeLibInit.h"
#include "aeString.h"

class GlobalData;

class SequenceData : public aeBase {
 public:
  // Both constructors register the object with the global data of the current command, which must exist.
  SequenceData();
  explicit SequenceData(const SerializedSequenceData::Contents& flat);
  ~SequenceData() override;
  SequenceData(const SequenceData&) = delete;
  SequenceData& operator=(const SequenceData&) = delete;

  // A file of the user's choosing: the instance is this plug-in's own from now on, and a later version's record
  // that it kept gives way.
  void setFilepath(char const* path) {
    filepath = path;
    laterRecord.clear();
  }

  // Built from a record of a later version, which it keeps and will hand back unchanged; it has no file.
  bool keepsLaterRecord() const { return !laterRecord.empty(); }

  // The file name with the separator in front of it ("/blur.pbk"), for prompts; empty without a separator.
  char const* getFilename() const { return getFilename(filepath.c_str()); }
  static char const* getFilename(char const* path);

  // A new handle holding the version-1 flat record, or the kept record of a later version byte for byte; null
  // when the host gives no memory.
  PF_Handle serialize(PF_InData* in_data) const;

  // The live object in a sequence-data handle, or null when the handle is null, holds a flat record, or there is
  // no global data to tell the two apart. Every command that reads sequence data goes through this.
  static SequenceData* live(const GlobalData* global, PF_Handle h);

  // Ends an instance's data whichever form it is in: a live object is deleted, a flat record disposed of.
  static void dispose(PF_InData* in_data, PF_Handle h);

  aeString filepath;
  bool loadedFromMarker = false;
  bool paramUIUpToDate = false;
  bool applyDefaults = true;
  // The whole record of a later version, as the host gave it; empty for every other instance.
  aeString laterRecord;

 private:
  void registerHandle();
};
