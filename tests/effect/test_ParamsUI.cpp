// The bank made to look like the loaded file, through the real plug-in in the simulated host's project.
#include <gtest/gtest.h>

#include <cstdio>

#include "SessionFixture.h"

namespace {

using tsyhost::EffectSession;

using ParamsUI = SessionFixture;

bool hidden(EffectSession& s, int i) { return (s.effect()->params[i]->dynFlags & AEGP_DynStreamFlag_HIDDEN) != 0; }

TEST_F(ParamsUI, AFileThatDoesNotLoadNamesTheEffectInvalidAndHidesTheBank) {
  const std::string k = writeFile("missing.pbk", "");
  std::remove(k.c_str());
  EffectSession& s = session();
  std::string error;
  EXPECT_FALSE(s.start(k, EffectSession::Choose::ByMarker, flat(4, 4, 0, 0, 0, 1), error));
  EXPECT_EQ(s.effectName(), "TSY:(Invalid PB)");
  for (int i = 1; i < 124; ++i) EXPECT_TRUE(hidden(s, i)) << i;
  EXPECT_FALSE(s.effect()->params[0]);  // the input layer is never touched
  EXPECT_EQ(host.undoLog().depth(), 0);
  // A second update with nothing changed does nothing more.
  const size_t events = host.undoLog().events().size();
  std::vector<PF_ParamDef> defs;
  std::vector<PF_ParamDef*> ptrs;
  for (int i = 0; i < host.params().count(); ++i) defs.push_back(s.slot(i));
  for (PF_ParamDef& d : defs) ptrs.push_back(&d);
  ASSERT_EQ(driver.run(PF_Cmd_UPDATE_PARAMS_UI, &s.instance(), ptrs.data()), PF_Err_NONE);
  EXPECT_EQ(host.undoLog().events().size(), events);
}

}  // namespace
