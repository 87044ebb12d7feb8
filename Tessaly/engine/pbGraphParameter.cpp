/*
 * Holds one graph parameter's description and current value, and turns them into GL uniform calls
 * and into debug or host text. upload picks the GL call by the host UI control. With no control,
 * upload_noControl picks it by the parameter type and then by the variable type. Both text writers
 * format each component through the type table's view and component count.
 */
#include <cstdio>
#include <cstring>

#include "pbGraph.h"
#include "pbPrint.h"

namespace {

enum UIControl { aeNone = 0, aePopup = 1, aeAngle, aePercentSlider, aeOneChannelColor, aePoint, aeColor };
// Only these parameter types choose a call ahead of the variable type; any other value falls
// through to the type switch.
enum ParamType { angleDegrees = 1, position = 6, colorRGB = 8, colorRGBA = 10, enumType = 11 };

// One component of a value block as text: "%d", "%f", true/false, or `none` for types without values.
aeString componentText(const pbValueUnion& v, pbValueView view, int k, char const* none) {
  char buf[64];
  switch (view) {
    case pbValueView::Integer:
      std::snprintf(buf, sizeof buf, "%d", v.i[k]);
      return buf;
    case pbValueView::Float:
      // Six decimals are printed, so 0.5 becomes 0.500000.
      std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v.f[k]));
      return buf;
    case pbValueView::Byte:
      return v.b[k] ? "true" : "false";
    default:
      return none;
  }
}

aeString blockLine(char const* heading, const pbValueUnion& v, int type) {
  const pbTypeEntry& t = pbTypeInfo(type);
  aeString line = heading;
  // Every component, the last one included, is followed by ", ", so two float components 1 and 2
  // give "defaultValue:(1.000000, 2.000000, )".
  for (int k = 0; k < t.components; ++k) {
    line += componentText(v, t.view, k, "");
    line += ", ";
  }
  line += ")\n";
  return line;
}

}  // namespace

// Values start as the description's defaults.
pbGraph::Parameter::Parameter(const pbParameter& p) : description(p), value(p.defaultValue) {}

void pbGraph::Parameter::upload(unsigned program) const {
  // The location is looked up on each upload. A name the program lacks gives -1, which GL's
  // uniform calls ignore.
  const GLint at = glGetUniformLocation(program, description.declaredName());
  switch (description.aeUIControl) {
    case aePopup:
      glUniform1i(at, value.i[0]);
      break;
    case aeAngle:
    case aePercentSlider:
    case aeOneChannelColor:
      glUniform1f(at, value.f[0]);
      break;
    case aePoint:
      glUniform2f(at, value.f[0], value.f[1]);
      break;
    // Under a color control only three- and four-component float or pixel types are sent; any
    // other type uploads nothing.
    case aeColor:
      if (description.type == pbVariable::pbFloat3 || description.type == pbVariable::pbPixel3)
        glUniform3fv(at, 1, value.f);
      else if (description.type == pbVariable::pbFloat4 || description.type == pbVariable::pbPixel4)
        glUniform4fv(at, 1, value.f);
      break;
    case aeNone:
      upload_noControl(program);
      break;
    // A control value not listed here uploads nothing.
    default:
      break;
  }
}

void pbGraph::Parameter::upload_noControl(unsigned program) const {
  const GLint at = glGetUniformLocation(program, description.declaredName());
  const float* f = value.f;
  const int32_t* i = value.i;
  switch (description.parameterType) {
    case angleDegrees:
      return glUniform1f(at, f[0]);
    case position:
      return glUniform2f(at, f[0], f[1]);
    case colorRGB:
      return glUniform3fv(at, 1, f);
    case colorRGBA:
      return glUniform4fv(at, 1, f);
    case enumType:
      return glUniform1i(at, i[0]);
    default:
      break;
  }
  // Booleans go to GL as integers 0 or 1, whatever nonzero byte is stored.
  const GLint b[4] = {value.b[0] != 0, value.b[1] != 0, value.b[2] != 0, value.b[3] != 0};
  switch (description.type) {
    case pbVariable::pbInt: return glUniform1i(at, i[0]);
    case pbVariable::pbInt2: return glUniform2i(at, i[0], i[1]);
    case pbVariable::pbInt3: return glUniform3i(at, i[0], i[1], i[2]);
    case pbVariable::pbInt4: return glUniform4i(at, i[0], i[1], i[2], i[3]);
    case pbVariable::pbFloat:
    case pbVariable::pbPixel1: return glUniform1f(at, f[0]);
    case pbVariable::pbFloat2:
    case pbVariable::pbPixel2: return glUniform2f(at, f[0], f[1]);
    case pbVariable::pbFloat3:
    case pbVariable::pbPixel3: return glUniform3f(at, f[0], f[1], f[2]);
    case pbVariable::pbFloat4:
    case pbVariable::pbPixel4: return glUniform4f(at, f[0], f[1], f[2], f[3]);
    // Matrices are passed without transposing, so the stored values must already be in GL's column
    // order.
    case pbVariable::pbFloat2x2: return glUniformMatrix2fv(at, 1, GL_FALSE, f);
    case pbVariable::pbFloat3x3: return glUniformMatrix3fv(at, 1, GL_FALSE, f);
    case pbVariable::pbFloat4x4: return glUniformMatrix4fv(at, 1, GL_FALSE, f);
    case pbVariable::pbBool: return glUniform1i(at, b[0]);
    case pbVariable::pbBool2: return glUniform2i(at, b[0], b[1]);
    case pbVariable::pbBool3: return glUniform3i(at, b[0], b[1], b[2]);
    case pbVariable::pbBool4: return glUniform4i(at, b[0], b[1], b[2], b[3]);
    default: return;
  }
}

void pbGraph::Parameter::dumpParamInfo() const {
  aeString text = "param : ";
  text += description.name;
  text += "\ntype : ";
  text += pbTypeWord(description.type);
  text += "\n";
  text += blockLine("defaultValue:(", description.defaultValue, description.type);
  text += blockLine("minValue:(", description.minValue, description.type);
  text += blockLine("maxValue:(", description.maxValue, description.type);
  pbPrint(text.c_str(), PrintDebug);
}

void pbGraph::Parameter::writePhotoShopParamDescription(aeString& out) const {
  char const* shown = description.declaredName();
  // Strips the five-character prefix that pbGraphUniformName adds, so _tsyg_a shows as _a and
  // tsyg_a shows as a.
  if (std::strncmp(shown, "tsyg_", 5) == 0 || std::strncmp(shown, "_tsyg", 5) == 0) shown += 5;
  const pbTypeEntry& t = pbTypeInfo(description.type);
  // Replaces out's text. Unlike blockLine, components are joined with no trailing separator.
  out = shown;
  out += " = ";
  out += t.word;
  out += "(";
  for (int k = 0; k < t.components; ++k) {
    if (k) out += ", ";
    // Types with no value view show INVALID_ELEMTYPE for each component.
    out += componentText(value, t.view, k, "INVALID_ELEMTYPE");
  }
  out += ")";
}
