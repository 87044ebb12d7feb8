/*
 * Checks the kernel data model: the fixed-size name fields of pbVariable, pbParameter and
 * pbKernelInfo, the type table that links type words to ids, component counts, value views and the
 * needReplace flag, the lookups for parameter types and UI controls, the zero state of new
 * objects, the byte layout of bool values in pbValueUnion, and copying of whole kernels. Each test
 * runs on the HostFixture set-up through the KernelModel alias.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "HostFixture.h"
#include "pbKernelInfo.h"
#include "pbParameter.h"
#include "pbValueUnion.h"
#include "pbVariable.h"

namespace {

using KernelModel = HostFixture;

// A 31-character name is stored whole. A 40-character one is cut to its first 31 characters in
// name, while declaredName() still returns all 40. A null name leaves both empty.
TEST_F(KernelModel, NamesKeepAtMost31CharactersAndRememberTheWholeName) {
  const std::string n31(31, 'a'), n40(40, 'b');
  pbVariable v;
  v.setName(n31.c_str());
  EXPECT_EQ(std::string(v.name), n31);
  EXPECT_EQ(std::string(v.declaredName()), n31);
  v.setName(n40.c_str());
  EXPECT_EQ(std::string(v.name), n40.substr(0, 31));
  EXPECT_EQ(std::string(v.declaredName()), n40);
  v.setName(nullptr);
  EXPECT_STREQ(v.name, "");
  EXPECT_STREQ(v.declaredName(), "");

  // The same 31-character cut and null-to-empty rule is checked on the parameter display names and
  // on the kernel's name, nameSpace and vendor fields.
  pbParameter p;
  p.setDisplayName(n40.c_str());
  p.setAeDisplayName(nullptr);
  EXPECT_EQ(std::string(p.displayName), n40.substr(0, 31));
  EXPECT_STREQ(p.aeDisplayName, "");

  pbKernelInfo k;
  k.setName(n40.c_str());
  k.setNameSpace("ns");
  k.setVendor(nullptr);
  EXPECT_EQ(std::string(k.name), n40.substr(0, 31));
  EXPECT_STREQ(k.nameSpace, "ns");
  EXPECT_STREQ(k.vendor, "");
}

TEST_F(KernelModel, TypeTableHasTwentyFiveEntriesWithTheirWordsAndCounts) {
  struct Row {
    const char* word;
    int id, components;
    pbValueView view;
    bool needReplace;
  };
  // Only some ids are listed here; the round-trip loop below covers every id up to TypeCount.
  const Row rows[] = {
      {"int", 1, 1, pbValueView::Integer, true},     {"int4", 4, 4, pbValueView::Integer, true},
      {"float", 5, 1, pbValueView::Float, false},    {"float2x2", 9, 4, pbValueView::Float, false},
      {"float3x3", 10, 9, pbValueView::Float, false}, {"float4x4", 11, 16, pbValueView::Float, false},
      {"bool", 12, 1, pbValueView::Byte, true},      {"bool4", 15, 4, pbValueView::Byte, true},
      {"string", 16, 0, pbValueView::None, false},   {"image1", 17, 1, pbValueView::None, false},
      {"image4", 20, 4, pbValueView::None, false},   {"pixel1", 21, 1, pbValueView::Float, false},
      {"pixel4", 24, 4, pbValueView::Float, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    // Word and id must map both ways, and the component count, value view and needReplace must
    // match the row.
    EXPECT_EQ(pbVariable::getTypeID(r.word), r.id);
    EXPECT_STREQ(pbTypeWord(r.id), r.word);
    EXPECT_EQ(pbComponentCount(r.id), r.components);
    EXPECT_EQ(pbTypeInfo(r.id).view, r.view);
    // In these rows needReplace is true only for the int and bool types.
    EXPECT_EQ(isNeedReplace(static_cast<pbVariable::pbVariableType>(r.id)), r.needReplace);
  }
  // Word lookup is exact: a different case, a trailing space, an empty string or an unknown word
  // all give id 0.
  for (const char* unknown : {"Float", "float ", "", "vec4"}) EXPECT_EQ(pbVariable::getTypeID(unknown), 0) << unknown;
  EXPECT_EQ(pbVariable::getTypeID(nullptr), 0);
  // This includes id 0, so whatever word pbTypeWord(0) returns must map back to 0.
  for (int id = 0; id < pbVariable::TypeCount; ++id) EXPECT_EQ(pbVariable::getTypeID(pbTypeWord(id)), id);
  // Ids just outside the table give zero components rather than reading past it.
  EXPECT_EQ(pbComponentCount(-1), 0);
  EXPECT_EQ(pbComponentCount(25), 0);
}

TEST_F(KernelModel, MetadataLookupsAreExactAndTakeTheFirstMatch) {
  // The second argument changes the result for "time" (4 against 13) but not for "frame" (12 both
  // times).
  EXPECT_EQ(pbParameter::getParamTypeID("time", false), 4);
  EXPECT_EQ(pbParameter::getParamTypeID("time", true), 13);
  EXPECT_EQ(pbParameter::getParamTypeID("frame", false), 12);
  EXPECT_EQ(pbParameter::getParamTypeID("frame", true), 12);
  EXPECT_EQ(pbParameter::getParamTypeID("angleDegrees", false), 1);
  EXPECT_EQ(pbParameter::getParamTypeID("Time", false), 0);
  EXPECT_EQ(pbParameter::getParamTypeID(nullptr, false), 0);
  EXPECT_EQ(pbParameter::getAeUIControlID("aeColor"), 6);
  EXPECT_EQ(pbParameter::getAeUIControlID("aePopup"), 1);
  EXPECT_EQ(pbParameter::getAeUIControlID("aecolor"), 0);
  EXPECT_EQ(pbParameter::getAeUIControlID(nullptr), 0);
}

TEST_F(KernelModel, NewObjectsAreEmptyAndZero) {
  pbParameter p;
  const pbValueUnion zero{};
  EXPECT_EQ(p.type, pbVariable::pbNoType);
  // memcmp compares every byte of the union, so unused components must be zero as well, not just
  // the first.
  EXPECT_EQ(std::memcmp(&p.defaultValue, &zero, sizeof zero), 0);
  EXPECT_EQ(std::memcmp(&p.minValue, &zero, sizeof zero), 0);
  EXPECT_EQ(std::memcmp(&p.maxValue, &zero, sizeof zero), 0);
  EXPECT_EQ(p.parameterType, 0);
  EXPECT_EQ(p.aeUIControl, 0);
  EXPECT_FALSE(p.hasAePointRelativeDefaultValue);
  EXPECT_TRUE(p.enumValues.empty());
  pbKernelInfo k;
  EXPECT_EQ(k.languageVersion, 0);
  EXPECT_EQ(k.version, 0);
  EXPECT_EQ(k.output.type, 0);
  EXPECT_STREQ(k.output.name, "");
  EXPECT_TRUE(k.inputs.empty() && k.parameters.empty() && k.dependents.empty() && k.body.empty());
}

TEST_F(KernelModel, BoolComponentsAreBytesAtTheStartOfTheUnion) {
  pbValueUnion v;
  v.b[0] = 1;
  v.b[1] = 0;
  v.b[2] = 1;
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(&v);
  EXPECT_EQ(raw[0], 1);
  EXPECT_EQ(raw[1], 0);
  EXPECT_EQ(raw[2], 1);
  // Every byte from index 3 on must still be zero, so a default-constructed union starts all zero
  // and each bool component takes exactly one byte.
  for (size_t i = 3; i < sizeof v; ++i) EXPECT_EQ(raw[i], 0) << i;
}

TEST_F(KernelModel, CopiedKernelIsIndependentOfItsSource) {
  pbKernelInfo source;
  source.setDescription("a description long enough to live in a host handle");
  pbParameter p;
  p.type = pbVariable::pbFloat;
  p.setName("amount");
  p.setEnumValues("one|two|three and a text long enough to need host memory");
  p.defaultValue.f[0] = 0.5f;
  source.parameters.push_back(p);
  source.inputs.push_back(pbVariable(pbVariable::pbImage4, "src"));
  source.body = "output pixel4 dst;";

  // Changing the copy's enum values, name and description must leave the source's values as they
  // were, so these texts are not shared.
  pbKernelInfo copy(source);
  copy.parameters[0].setEnumValues("changed");
  copy.parameters[0].setName("other");
  copy.setDescription("changed");
  EXPECT_EQ(source.parameters[0].enumValues, aeString("one|two|three and a text long enough to need host memory"));
  EXPECT_STREQ(source.parameters[0].name, "amount");
  EXPECT_EQ(source.description, aeString("a description long enough to live in a host handle"));
  EXPECT_EQ(copy.parameters[0].defaultValue.f[0], 0.5f);
  EXPECT_STREQ(copy.inputs[0].name, "src");

  pbKernelInfo assigned;
  // Assignment must carry the body and the parameter list just as the copy constructor does.
  assigned = source;
  EXPECT_EQ(assigned.body, source.body);
  EXPECT_EQ(assigned.parameters.size(), 1u);
}

}  // namespace
