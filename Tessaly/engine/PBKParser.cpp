/*
 * Reads kernel source through ShaderReader into a pbKernelInfo and rebuilds the text the
 * translator gets. GlobalParser sees each word and hands declarations and metadata to nested
 * parsers through parseLoop; each nested loop consumes words until its parser returns true,
 * usually at ";" or ">". The parsers share the reader's position and brace depth, and they write
 * into the PBKParser's target. Declarations append their rebuilt text through the nested parser.
 * At the end the global parser's text and line map become the kernel body.
 */
#include "PBKParser.h"

#include "pbNumberText.h"

namespace {

// This cast holds only because every parseLoop here is started on a PBKParser.
pbKernelInfo& targetOf(ShaderReader* reader) { return static_cast<PBKParser*>(reader)->target; }

bool inLiteral(ShaderReader::State state) {
  return state == ShaderReader::CharLiteral || state == ShaderReader::StringLiteral;
}

// Returns 0 unless pbScanInt writes a value.
int32_t toInt(const aeString& number) {
  int32_t value = 0;
  pbScanInt(number.c_str(), &value);
  return value;
}

pbVariable::pbVariableType typeOf(const aeString& word) { return pbVariable::getTypeID(word.c_str()); }

}  // namespace

class PBKParser::GlobalParser : public ShaderReader::Parser {
 public:
  bool parse(ShaderReader* reader, int length, WordType type, State state, const aeString& word) override;
  // Set at the kernel's first brace and never cleared, so every later word that no keyword claims
  // is copied into the body.
  bool inBody = false;

 private:
  // Appends the rebuilt head of a declaration, then what the nested parser rebuilds of the rest.
  void declare(ShaderReader* reader, const aeString& head, ShaderReader::Parser& nested) {
    add(reader, head);
    // The nested loop consumes the declaration up to its end, and the text it rebuilt follows the
    // head.
    reader->parseLoop(nested);
    add(nested);
  }
};

class PBKParser::MetaDataParser : public ShaderReader::Parser {
 public:
  bool parse(ShaderReader* reader, int length, WordType type, State state, const aeString& word) override;
};

// Inputs and dependents read alike: every name up to the ";" is one variable of the declared type.
class NameListParser : public ShaderReader::Parser {
 public:
  // The member pointer decides whether names go to inputs or to dependents.
  NameListParser(pbVariable::pbVariableType t, aeVector<pbVariable> pbKernelInfo::*l) : type(t), list(l) {}
  bool parse(ShaderReader* reader, int length, ShaderReader::WordType type, ShaderReader::State state,
             const aeString& word) override;
  pbVariable::pbVariableType type;

 private:
  aeVector<pbVariable> pbKernelInfo::*list;
};

class PBKParser::InputsParser : public NameListParser {
 public:
  explicit InputsParser(pbVariable::pbVariableType t) : NameListParser(t, &pbKernelInfo::inputs) {}
};

class PBKParser::DependentsParser : public NameListParser {
 public:
  explicit DependentsParser(pbVariable::pbVariableType t) : NameListParser(t, &pbKernelInfo::dependents) {}
};

class PBKParser::EvaluateDependentsParser : public ShaderReader::Parser {
 public:
  bool parse(ShaderReader* reader, int length, WordType type, State state, const aeString& word) override;
};

class PBKParser::ParameterParser : public ShaderReader::Parser {
 public:
  explicit ParameterParser(pbVariable::pbVariableType t);
  bool parse(ShaderReader* reader, int length, WordType type, State state, const aeString& word) override;
  pbVariable::pbVariableType type;
  pbParameter parameter;

 private:
  void addNamed(pbKernelInfo& target);
};

class PBKParser::ParameterMetaDataParser : public ShaderReader::Parser {
 public:
  explicit ParameterMetaDataParser(pbParameter* p) : parameter(p) {}
  bool parse(ShaderReader* reader, int length, WordType type, State state, const aeString& word) override;
  pbParameter* parameter;
};

class PBKParser::ParameterMetaDataValueParser : public ShaderReader::Parser {
 public:
  explicit ParameterMetaDataValueParser(pbVariable::pbVariableType t) : type(t) {}
  bool parse(ShaderReader* reader, int length, WordType type, State state, const aeString& word) override;
  int index = 0;
  pbVariable::pbVariableType type;
  pbValueUnion values;
  bool positive = true;

 private:
  void store(int32_t asInt, float asFloat, bool signed_);
};

PBKParser::PBKParser(const aeString& source, pbKernelInfo& t) : ShaderReader(source), target(t) {}

void PBKParser::parse() {
  GlobalParser global;
  parseLoop(global);
  // Taken only after the whole loop, once every nested parser has appended its text.
  target.body = global.text;
  target.bodyLines = global.lines;
}

bool PBKParser::GlobalParser::parse(ShaderReader* reader, int, WordType, State state, const aeString& word) {
  pbKernelInfo& target = targetOf(reader);
  // The depth is already counted down here, so "}" at depth 0 is the kernel's own closing brace
  // and ends the parse.
  if (word == "}" && reader->braceDepth == 0) return true;
  // Only the kernel's own first brace opens the body: a later brace at that depth (one inside a macro written at
  // the kernel's top level) is kernel text.
  if (word == "{" && reader->braceDepth == 1 && !inBody) {
    inBody = true;
  } else if (word == "union") {
    // union is reserved in GLSL, so the word is written under another name.
    add(reader, "tsyk_union");
  } else if (word == "kernel") {
    target.setName(reader->getNextWord("").c_str());
  } else if (word == "<" && reader->braceDepth == 0) {
    // Metadata before the kernel body fills target fields and adds nothing to the rebuilt text.
    MetaDataParser metadata;
    reader->parseLoop(metadata);
  } else if (word == "input") {
    aeString t = reader->getNextWord(";");
    // A type word that is missing drops the whole declaration, with no text added.
    if (!t.empty()) {
      InputsParser inputs(typeOf(t));
      declare(reader, "input " + t, inputs);
    }
  } else if (word == "output") {
    aeString t = reader->getNextWord(";");
    if (!t.empty()) {
      add(reader, "output " + t);
      aeString n = reader->getNextWord(";");
      // The output's type and name are recorded only when a name follows the type.
      if (!n.empty()) {
        add(reader, " " + n);
        target.output.type = typeOf(t);
        target.output.setName(n.c_str());
      }
    }
  } else if (word == "parameter") {
    aeString t = reader->getNextWord(";");
    if (!t.empty()) {
      ParameterParser parameter(typeOf(t));
      declare(reader, "parameter " + t, parameter);
    }
  } else if (word == "dependent") {
    aeString t = reader->getNextWord(";");
    if (!t.empty()) {
      // GLSL varyings cannot carry int or bool types: the translator gives those a float twin instead.
      DependentsParser dependents(typeOf(t));
      declare(reader, (isNeedReplace(typeOf(t)) ? "dependent " : "dependent varying ") + t, dependents);
    }
  } else if (word == "evaluateDependents") {
    EvaluateDependentsParser function;
    // The function's own name is the head; the nested parser copies its signature and body.
    declare(reader, word, function);
  } else if (inBody) {
    add(reader, word);
  } else if (state == Preprocessor) {
    // A preprocessor line before the kernel is kept whole; a line that runs to the end of the text keeps the rest.
    char const* rest = reader->text.c_str() + reader->position;
    const int n = reader->searchStateEnd(rest, Preprocessor);
    aeString line("#");
    // A negative result means the preprocessor state runs to the end of the text, so the rest of
    // the text is taken.
    line.append(rest, static_cast<size_t>(n < 0 ? lengthToEnd(rest) : n));
    line += "\n";
    reader->seek(n);
    add(reader, line);
  }
  return false;
}

bool PBKParser::MetaDataParser::parse(ShaderReader* reader, int, WordType, State state, const aeString& word) {
  if (inLiteral(state)) return false;
  pbKernelInfo& target = targetOf(reader);
  // Keys other than those below are skipped word by word until ">".
  if (word == ">") return true;
  if (word == "languageVersion")
    target.languageVersion = toInt(reader->getNextNumber(">"));
  else if (word == "version")
    target.version = toInt(reader->getNextNumber(">"));
  else if (word == "namespace")
    target.setNameSpace(reader->getNextString(">").c_str());
  else if (word == "vendor")
    target.setVendor(reader->getNextString(">").c_str());
  else if (word == "description")
    target.setDescription(reader->getNextString(">").c_str());
  return false;
}

bool NameListParser::parse(ShaderReader* reader, int, ShaderReader::WordType wordType, ShaderReader::State,
                           const aeString& word) {
  // Every word, commas and ";" included, goes into the rebuilt text; only identifiers become
  // variables. In "input T a, b;" both a and b get type T.
  add(reader, word);
  if (word == ";") return true;
  if (wordType == ShaderReader::Identifier) (targetOf(reader).*list).push_back(pbVariable(type, word.c_str()));
  return false;
}

bool PBKParser::EvaluateDependentsParser::parse(ShaderReader* reader, int, WordType, State, const aeString& word) {
  // The kernel is at depth 1 and this function's braces at depth 2, so "}" at depth 1 closes the
  // function.
  if (word == "}" && reader->braceDepth == 1) {
    add(reader, "\n#endif\n}");
    return true;
  }
  add(reader, word);
  // The function's statements are placed between this #ifdef and the #endif added at its closing
  // brace, so they compile only in the vertex shader.
  if (word == "{" && reader->braceDepth == 2) add(reader, "\n#ifdef tsyk_VERTEX_SHADER\n");
  return false;
}

PBKParser::ParameterParser::ParameterParser(pbVariable::pbVariableType t) : type(t) { parameter.type = t; }

void PBKParser::ParameterParser::addNamed(pbKernelInfo& target) {
  // A declaration without a name declares nothing.
  if (parameter.name[0]) target.parameters.push_back(parameter);
}

bool PBKParser::ParameterParser::parse(ShaderReader* reader, int, WordType wordType, State, const aeString& word) {
  // The first identifier is the name; later words other than "," and ";" are not copied, so
  // metadata never reaches the shader text.
  if (!parameter.name[0] && wordType == Identifier) {
    parameter.setName(word.c_str());
    add(reader, " " + word);  // as written: the shader declares the whole name
  } else if (word == ";") {
    addNamed(targetOf(reader));
    add(reader, ";");
    return true;
  } else if (word == ",") {
    addNamed(targetOf(reader));
    add(reader, ",");
    // Each name after a comma starts a fresh parameter of the same type: "parameter T a, b;"
    // yields two parameters.
    parameter = pbParameter();
    parameter.type = type;
  } else if (word == "<") {
    ParameterMetaDataParser metadata(&parameter);
    // Metadata fills the parameter being read before it is pushed at "," or ";".
    reader->parseLoop(metadata);
  }
  return false;
}

bool PBKParser::ParameterMetaDataParser::parse(ShaderReader* reader, int, WordType, State state,
                                               const aeString& word) {
  // Keys and the closing '>' count only outside literals: a description may mention them.
  if (inLiteral(state)) return false;
  if (word == ">") return true;
  pbValueUnion* list = nullptr;
  // Values are read with the parameter's own type, which sets how many components are kept and as
  // what.
  if (word == "defaultValue")
    list = &parameter->defaultValue;
  else if (word == "minValue")
    list = &parameter->minValue;
  else if (word == "maxValue")
    list = &parameter->maxValue;
  if (list) {
    ParameterMetaDataValueParser values(parameter->type);
    reader->parseLoop(values);
    *list = values.values;
  } else if (word == "aePointRelativeDefaultValue") {
    // Always read as two floats, whatever the parameter's type.
    ParameterMetaDataValueParser values(pbVariable::pbFloat2);
    reader->parseLoop(values);
    parameter->aePointRelativeDefaultValue.x = values.values.f[0];
    parameter->aePointRelativeDefaultValue.y = values.values.f[1];
    parameter->hasAePointRelativeDefaultValue = true;
  } else if (word == "aeUIControl") {
    // These keys take the string that follows, reading no further than ";".
    parameter->aeUIControl = pbParameter::getAeUIControlID(reader->getNextString(";").c_str());
  } else if (word == "parameterType") {
    parameter->parameterType = pbParameter::getParamTypeID(reader->getNextString(";").c_str(), false);
  } else if (word == "displayName") {
    parameter->setDisplayName(reader->getNextString(";").c_str());
  } else if (word == "aeDisplayName") {
    parameter->setAeDisplayName(reader->getNextString(";").c_str());
  } else if (word == "enumValues") {
    parameter->setEnumValues(reader->getNextString(";"));
  } else if (word == "aePopupString") {
    parameter->setAePopupString(reader->getNextString(";"));
  }
  return false;
}

void PBKParser::ParameterMetaDataValueParser::store(int32_t asInt, float asFloat, bool signed_) {
  const pbTypeEntry& entry = pbTypeInfo(type);
  // Extra values still advance index but are not stored: a two-component type given three numbers
  // keeps the first two.
  if (index < entry.components) {
    // Only numbers can be negated; true and false arrive unsigned.
    const bool negate = signed_ && !positive;
    switch (entry.view) {
      case pbValueView::Integer:
        values.i[index] = negate ? -asInt : asInt;
        break;
      case pbValueView::Float:
        values.f[index] = negate ? -asFloat : asFloat;
        break;
      case pbValueView::Byte:
        values.b[index] = asFloat != 0.0f ? 1 : 0;  // a NaN counts as true
        break;
      case pbValueView::None:
        break;
    }
  }
  ++index;
  // Reset after every value, so a minus sign applies to one number only.
  positive = true;
}

bool PBKParser::ParameterMetaDataValueParser::parse(ShaderReader* reader, int length, WordType wordType,
                                                    State state, const aeString& word) {
  if (!inLiteral(state)) {
    if (word == ";") return true;
    // A minus sign marks the next number negative, and a comma clears the mark.
    if (word == "-") positive = false;
    if (word == ",") positive = true;
  }
  if (wordType == Number) {
    // The lexer splits an exponent off a number ("1e-3" arrives as 1, e, -, 3), so the number is read again from
    // its first byte and whatever it takes beyond the word is consumed here.
    char const* start = reader->text.c_str() + reader->position - length;
    int32_t asInt = 0;
    float asFloat = 0.0f;
    pbScanInt(start, &asInt);
    if (char const* end = pbScanFloat(start, &asFloat)) {
      // For "1e-3" the word is "1" with length 1 and the float scan takes 4 bytes, so 3 bytes are
      // skipped; asInt reads 1.
      const long beyond = static_cast<long>(end - start) - length;
      if (beyond > 0) reader->seek(static_cast<int>(beyond));
    }
    store(asInt, asFloat, true);
  } else if (word == "true" || word == "false") {
    const bool on = word == "true";
    // Booleans are stored as 1 or 0, matching the Byte view, in which any nonzero value counts as
    // true.
    store(on ? 1 : 0, on ? 1.0f : 0.0f, false);
  }
  return false;
}
