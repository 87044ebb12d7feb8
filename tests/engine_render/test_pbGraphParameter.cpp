// Parameters go into every kernel node's program as uniforms, chosen by UI control, parameter type and type.
#include <memory>

#include "Node.h"
#include "NodeImpl.h"
#include "RenderFixture.h"

namespace {

// UI control codes stored in aeUIControl; by enum order NoControl is 0, Popup 1 and so on up to
// Colour 6.
enum Control { NoControl = 0, Popup, Angle, Percent, OneChannel, Point, Colour };
// Parameter type codes stored in parameterType, with explicit numbers for only the kinds the table
// below uses.
enum ParamType { NoParamType = 0, AngleDegrees = 1, Position = 6, ColorRGB = 8, ColorRGBA = 10, Enum = 11 };
using T = pbVariable;

// One parameter per row: its declared type, UI control and parameter type, how many components the
// render uploads, and a shader expression that reads it.
struct ParamCase {
  char const* name;
  pbVariable::pbVariableType type;
  int control;
  int paramType;
  int glComponents;  // components that reach the uniform; 0 when the row makes no call
  char const* use;   // a float expression that keeps the uniform alive in the shader
};

// Row names double as uniform names, so they must be unique. "colour2" is the one row with 0
// uploaded components: a float2 under the Colour control, whose uniform is expected to stay zero.
const ParamCase kCases[] = {
    {"popup", T::pbInt, Popup, NoParamType, 1, "float(popup)"},
    {"angle", T::pbFloat, Angle, NoParamType, 1, "angle"},
    {"percent", T::pbFloat, Percent, NoParamType, 1, "percent"},
    {"grey", T::pbFloat, OneChannel, NoParamType, 1, "grey"},
    {"point", T::pbFloat2, Point, NoParamType, 2, "point.x"},
    {"colour3", T::pbFloat3, Colour, NoParamType, 3, "colour3.x"},
    {"colour4", T::pbFloat4, Colour, NoParamType, 4, "colour4.x"},
    {"pixelColour", T::pbPixel3, Colour, NoParamType, 3, "pixelColour.x"},
    {"colour2", T::pbFloat2, Colour, NoParamType, 0, "colour2.x"},
    {"degrees", T::pbFloat, NoControl, AngleDegrees, 1, "degrees"},
    {"place", T::pbFloat2, NoControl, Position, 2, "place.y"},
    {"rgb", T::pbFloat3, NoControl, ColorRGB, 3, "rgb.z"},
    {"rgba", T::pbFloat4, NoControl, ColorRGBA, 4, "rgba.w"},
    {"choice", T::pbInt, NoControl, Enum, 1, "float(choice)"},
    {"i1", T::pbInt, NoControl, NoParamType, 1, "float(i1)"},
    {"i2", T::pbInt2, NoControl, NoParamType, 2, "float(i2.y)"},
    {"i3", T::pbInt3, NoControl, NoParamType, 3, "float(i3.z)"},
    {"i4", T::pbInt4, NoControl, NoParamType, 4, "float(i4.w)"},
    {"f1", T::pbFloat, NoControl, NoParamType, 1, "f1"},
    {"f2", T::pbFloat2, NoControl, NoParamType, 2, "f2.y"},
    {"f3", T::pbFloat3, NoControl, NoParamType, 3, "f3.z"},
    {"f4", T::pbFloat4, NoControl, NoParamType, 4, "f4.w"},
    {"p1", T::pbPixel1, NoControl, NoParamType, 1, "p1"},
    {"p4", T::pbPixel4, NoControl, NoParamType, 4, "p4.w"},
    {"m2", T::pbFloat2x2, NoControl, NoParamType, 4, "m2[1][1]"},
    {"m3", T::pbFloat3x3, NoControl, NoParamType, 9, "m3[2][2]"},
    {"m4", T::pbFloat4x4, NoControl, NoParamType, 16, "m4[3][3]"},
    {"b1", T::pbBool, NoControl, NoParamType, 1, "float(b1)"},
    {"b2", T::pbBool2, NoControl, NoParamType, 2, "float(b2.y)"},
    {"b3", T::pbBool3, NoControl, NoParamType, 3, "float(b3.z)"},
    {"b4", T::pbBool4, NoControl, NoParamType, 4, "float(b4.w)"},
};

// Chooses the read-back call: integer and byte views are checked with glGetUniformiv, every other
// type with glGetUniformfv.
bool isIntegerView(pbVariable::pbVariableType t) {
  return pbTypeInfo(t).view == pbValueView::Integer || pbTypeInfo(t).view == pbValueView::Byte;
}

using Parameters = RenderFixture;

// Every row of the upload tables: the current values (not the defaults) arrive in the program, and the one row
// that makes no call leaves the uniform at zero.
TEST_F(Parameters, EveryControlRowIsUploadedAndReadsBackFromTheProgram) {
  // Each row adds one parameter declaration to body and its use to sum. Without the use, the
  // compiler could drop the uniform, glGetUniformLocation would return -1, and the assert further
  // down would stop the test.
  aeString body = "output pixel4 dst;\n";
  aeString sum = "0.0";
  // The kernel starts with an empty body; the real body is assigned once every declaration has
  // been collected.
  pbKernelInfo k = kernelOf("Params", {}, "");
  for (const ParamCase& c : kCases) {
    pbParameter p;
    p.type = c.type;
    p.setName(c.name);
    p.aeUIControl = c.control;
    p.parameterType = c.paramType;
    k.parameters.push_back(p);
    body += aeString("parameter ") + pbTypeWord(c.type) + " " + c.name + ";\n";
    sum += aeString(" + ") + c.use;
  }
  k.body = body + "void evaluatePixel(){ dst = pixel4(" + sum + "); }\n";
  pbGraph g(k, pbGraph::eSwizzleARGB);
  ASSERT_TRUE(g.isValid());
  // An empty channel 1 means no compile or link failure was reported.
  ASSERT_EQ(printed(1), "");
  // All 16 slots are set so that matrices up to 4x4 get distinct values. Bools alternate 7 and 0;
  // ints get -3+s, so i2 holds (-3, -2); floats get 0.5+s, so m3's last slot is 8.5.
  for (pbGraph::Parameter* p : g.parameters)
    for (int s = 0; s < 16; ++s) {
      if (p->description.type >= T::pbBool && p->description.type <= T::pbBool4)
        p->value.b[s] = s % 2 == 0 ? 7 : 0;  // any non-zero byte is true
      else if (isIntegerView(p->description.type))
        p->value.i[s] = -3 + s;
      else
        p->value.f[s] = 0.5f + s;
    }
  // Rendering one 32-bit pixel is what uploads the current values into the program.
  RenderInfo info = frameOf(4, 1, 1);
  renderAndRead(g, info);

  const GLuint program = static_cast<Node*>(g.nodes[0])->impl->program;
  for (const ParamCase& c : kCases) {
    const GLint at = glGetUniformLocation(program, c.name);
    ASSERT_NE(at, -1) << c.name;
    // The count comes from the type, not from glComponents, so colour2 still has both of its
    // components checked for zero.
    const int n = pbTypeInfo(c.type).components;
    if (isIntegerView(c.type)) {
      GLint got[16] = {};
      glGetUniformiv(program, at, got);
      for (int s = 0; s < n; ++s) {
        const bool isBool = c.type >= T::pbBool && c.type <= T::pbBool4;
        // For example, b3 set to 7, 0, 7 reads back as 1, 0, 1, and every colour2 slot is expected
        // to be 0.
        const GLint want = c.glComponents == 0 ? 0 : isBool ? (s % 2 == 0) : -3 + s;
        EXPECT_EQ(got[s], want) << c.name << "[" << s << "]";
      }
    } else {
      GLfloat got[16] = {};
      glGetUniformfv(program, at, got);
      for (int s = 0; s < n; ++s) EXPECT_EQ(got[s], c.glComponents == 0 ? 0.0f : 0.5f + s) << c.name << "[" << s << "]";
    }
  }
}

// Building a Parameter copies the defaults into value and leaves aeIndex at -1; a copy keeps both
// description and value.
TEST_F(Parameters, ParametersStartAtTheirDefaults) {
  pbParameter p;
  p.type = T::pbFloat3;
  p.setName("c");
  p.defaultValue.f[0] = 0.25f;
  p.defaultValue.f[2] = 4.0f;
  pbGraph::Parameter param(p);
  EXPECT_EQ(param.aeIndex, -1);
  EXPECT_EQ(param.value.f[0], 0.25f);
  EXPECT_EQ(param.value.f[2], 4.0f);
  pbGraph::Parameter copy(param);
  EXPECT_STREQ(copy.description.name, "c");
  EXPECT_EQ(copy.value.f[2], 4.0f);
}

// The expected text drops the "tsyg_" prefix ("tsyg_n" becomes "n", "_tsyg_flag" becomes "_flag"),
// and the earlier content of out is replaced rather than appended to.
TEST_F(Parameters, DeclarationTextWritesEveryKind) {
  struct Row {
    pbVariable::pbVariableType type;
    char const* name;
    char const* want;
  } rows[] = {
      {T::pbInt2, "tsyg_n", "n = int2(-3, -2)"},
      {T::pbBool3, "_tsyg_flag", "_flag = bool3(true, false, true)"},
      {T::pbFloat, "plain", "plain = float(0.500000)"},
      {T::pbImage2, "img", "img = image2(INVALID_ELEMTYPE, INVALID_ELEMTYPE)"},
      {T::pbString, "s", "s = string()"},
  };
  for (const Row& r : rows) {
    pbParameter p;
    p.type = r.type;
    p.setName(r.name);
    pbGraph::Parameter param(p);
    // The same fill as the upload test, so bool3 prints true, false, true and int2 prints -3, -2.
    for (int s = 0; s < 16; ++s) {
      if (r.type == T::pbBool3)
        param.value.b[s] = s % 2 == 0;
      else if (r.type == T::pbInt2)
        param.value.i[s] = -3 + s;
      else
        param.value.f[s] = 0.5f + s;
    }
    aeString out = "old text";
    param.writePhotoShopParamDescription(out);
    EXPECT_EQ(std::string(out.c_str()), r.want);
  }
}

}  // namespace
