// The bank as the host receives it at parameter set-up, slot by slot.
#include <gtest/gtest.h>

#include <string>

#include "DriverFixture.h"

namespace {

using ParamsSetup = DriverFixture;

// One run of slots sharing a type and a name, first and last both inclusive.
struct BlockRow {
  int first, last;
  PF_ParamType type;
  const char* name;
};

// Slot 0 is not listed; the runs cover 1 to 123 without gaps, so with slot 0 the bank holds 124
// slots.
const BlockRow kBlocks[] = {
    {1, 3, PF_Param_LAYER, "layer2"},      {4, 23, PF_Param_CHECKBOX, "checkbox"},
    {24, 33, PF_Param_POPUP, "popup"},     {34, 43, PF_Param_SLIDER, "slider"},
    {44, 93, PF_Param_FIX_SLIDER, "fixed"}, {94, 103, PF_Param_POINT, "point"},
    {104, 113, PF_Param_ANGLE, "angle"},   {114, 123, PF_Param_COLOR, "color"},
};

// Besides the type and name per run, every slot's id must equal its index.
TEST_F(ParamsSetup, AddsTheBankInIndexOrder) {
  ASSERT_EQ(driver.paramsSetup(), PF_Err_NONE);
  EXPECT_EQ(driver.lastOut().num_params, 124);
  const tsyhost::ParamDefs& defs = host.params();
  ASSERT_EQ(defs.count(), 124);
  for (const BlockRow& b : kBlocks) {
    for (int i = b.first; i <= b.last; ++i) {
      SCOPED_TRACE(i);
      const PF_ParamDef& d = defs.added(i);
      EXPECT_EQ(d.uu.id, i);
      EXPECT_EQ(d.param_type, b.type);
      EXPECT_STREQ(d.name, b.name);
    }
  }
}

// One slot per block is sampled, the first or, for the fixed and colour blocks, the last.
TEST_F(ParamsSetup, EachBlockCarriesItsSettings) {
  ASSERT_EQ(driver.paramsSetup(), PF_Err_NONE);
  const tsyhost::ParamDefs& defs = host.params();
  EXPECT_EQ(defs.added(1).u.ld.dephault, PF_LayerDefault_NONE);

  const PF_ParamDef& box = defs.added(4);
  EXPECT_EQ(box.u.bd.value, 0);
  EXPECT_EQ(box.u.bd.dephault, 0);
  EXPECT_STREQ(box.u.bd.name, "");

  const PF_ParamDef& popup = defs.added(24);
  EXPECT_EQ(popup.u.pd.num_choices, 32);
  EXPECT_EQ(popup.u.pd.value, 1);
  EXPECT_EQ(popup.u.pd.dephault, 1);
  EXPECT_STREQ(popup.u.pd.names,
               "0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23|24|25|26|27|28|29|30|31");

  const PF_SliderDef& sd = defs.added(34).u.sd;
  EXPECT_EQ(sd.valid_min, -32767);
  EXPECT_EQ(sd.valid_max, 32767);
  EXPECT_EQ(sd.slider_min, -254);
  EXPECT_EQ(sd.slider_max, 254);
  EXPECT_EQ(sd.value, 0);
  EXPECT_EQ(sd.dephault, 0);
  EXPECT_STREQ(sd.value_str, "");

  const PF_FixedSliderDef& fd = defs.added(93).u.fd;
  // 2147418112 is 32767 × 65536 and 16646144 is 254 × 65536, so the fixed slider's 16.16 ranges
  // match the int slider's ±32767 valid and ±254 shown.
  EXPECT_EQ(fd.valid_min, -2147418112);
  EXPECT_EQ(fd.valid_max, 2147418112);
  EXPECT_EQ(fd.slider_min, -16646144);
  EXPECT_EQ(fd.slider_max, 16646144);
  EXPECT_EQ(fd.precision, 1);
  EXPECT_EQ(fd.display_flags, 0);

  const PF_PointDef& td = defs.added(94).u.td;
  // 3276800 is 50 × 65536, so points start at (50, 50).
  EXPECT_EQ(td.x_dephault, 3276800);
  EXPECT_EQ(td.y_dephault, 3276800);
  EXPECT_EQ(td.x_value, 3276800);
  EXPECT_EQ(td.y_value, 3276800);
  EXPECT_EQ(td.restrict_bounds, 0);

  EXPECT_EQ(defs.added(104).flags, 0x20);
  EXPECT_EQ(defs.added(104).u.ad.dephault, 0);
  // Flags are checked on every slot from 1 to 123; only the angle block 104 to 113 carries 0x20.
  for (int i = 1; i < 124; ++i) {
    const A_long expected = (i >= 104 && i <= 113) ? 0x20 : 0;
    EXPECT_EQ(defs.added(i).flags, expected) << i;
  }

  const PF_ColorDef& cd = defs.added(123).u.cd;
  // In alpha, red, green, blue order, {255, 255, 0, 0} is opaque red.
  const PF_Pixel red{255, 255, 0, 0};
  for (const PF_Pixel& p : {cd.value, cd.dephault}) {
    EXPECT_EQ(p.alpha, red.alpha);
    EXPECT_EQ(p.red, red.red);
    EXPECT_EQ(p.green, red.green);
    EXPECT_EQ(p.blue, red.blue);
  }
}

TEST_F(ParamsSetup, LabelsTheOptionsButton) {
  ASSERT_EQ(driver.paramsSetup(), PF_Err_NONE);
  EXPECT_EQ(host.project().optionsButtonName, "PB Info");
}

TEST_F(ParamsSetup, FirstRefusedAddEndsSetUpWithItsError) {
  // The tenth add is refused, and no add is tried after it: the count stops at ten.
  host.params().failNthAdd(10, PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(driver.paramsSetup(), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(host.params().count(), 1 + 9);
  // num_params stays 0, as it is written only once the whole bank has been added.
  EXPECT_EQ(driver.lastOut().num_params, 0);
  EXPECT_EQ(host.project().optionsButtonName, "") << "the label comes after the bank";
}

}  // namespace
