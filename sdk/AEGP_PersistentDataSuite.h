// The host application's persistent settings: a blob of sections, each holding keyed values.
#pragma once
#include "AE_GeneralPlug.h"

#define kAEGPPersistentDataSuite "AEGP Persistent Data Suite"
#define kAEGPPersistentDataSuiteVersion1 1
// Version 3 is AEGP_PersistentDataSuite3, which extends version 1's table, so a version-3 table
// also serves wherever version 1 is expected.
#define kAEGPPersistentDataSuiteVersion3 3

// Texts are NUL-terminated; a fallback (default) given to a getter is returned, and stored, when the key is absent.
struct AEGP_PersistentDataSuite1 {
  // Every other call takes this blob first; a value is then addressed by a section key and a value
  // key within it.
  A_Err (*AEGP_GetApplicationBlob)(AEGP_PersistentBlobH* blobPH);
  A_Err (*AEGP_GetNumSections)(AEGP_PersistentBlobH blobH, A_long* num_sectionPL);
  // max_section_size is the room in section_keyZ, and max_key_size below plays the same part for
  // value_keyZ.
  A_Err (*AEGP_GetSectionKeyByIndex)(AEGP_PersistentBlobH blobH, A_long section_index, A_long max_section_size,
                                     A_char* section_keyZ);
  // Because getters store their fallback when a key is absent, checking here first tells a stored
  // value from a default.
  A_Err (*AEGP_DoesKeyExist)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                             A_Boolean* existsPB);
  A_Err (*AEGP_GetNumKeys)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, A_long* num_keysPL);
  A_Err (*AEGP_GetValueKeyByIndex)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, A_long key_index,
                                   A_long max_key_size, A_char* value_keyZ);
  // Arguments ending in 0, like defaultH0, defaultPV0, defaultZ0 and actual_buf_sizeLu0, may be
  // null, as with the other suites' 0-suffixed pointers.
  A_Err (*AEGP_GetDataHandle)(AEGP_PluginID plugin_id, AEGP_PersistentBlobH blobH, const A_char* section_keyZ,
                              const A_char* value_keyZ, AEGP_MemHandle defaultH0, AEGP_MemHandle* valuePH);
  // data_size is the byte count of both the fallback and bufPV.
  A_Err (*AEGP_GetData)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                        A_u_long data_size, const void* defaultPV0, void* bufPV);
  A_Err (*AEGP_GetString)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                          const A_char* defaultZ0, A_u_long buf_size, A_char* bufZ, A_u_long* actual_buf_sizeLu0);
  A_Err (*AEGP_GetLong)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                        A_long defaultL, A_long* valuePL);
  A_Err (*AEGP_GetFpLong)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                          A_FpLong defaultF, A_FpLong* valuePF);
  // The setters mirror the getters type by type: memory handle, raw bytes, NUL-terminated text,
  // 32-bit integer and double.
  A_Err (*AEGP_SetDataHandle)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                              AEGP_MemHandle valueH);
  A_Err (*AEGP_SetData)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                        A_u_long data_size, const void* dataPV);
  A_Err (*AEGP_SetString)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                          const A_char* strZ);
  A_Err (*AEGP_SetLong)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                        A_long valueL);
  A_Err (*AEGP_SetFpLong)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                          A_FpLong valueF);
  A_Err (*AEGP_DeleteEntry)(AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ);
};

// Version 3: version 1's functions in their places, then the application's preferences folder as a NUL-terminated
// UTF-16 text in a new memory handle that the caller frees.
struct AEGP_PersistentDataSuite3 : AEGP_PersistentDataSuite1 {
  // Declared after the inherited members, so every version-1 function keeps its offset in this
  // table.
  A_Err (*AEGP_GetPrefsDirectory)(AEGP_MemHandle* unicode_pathPH);
};
