/*
 * Turns the XML text of a graph file into a pbGraphInfo. The public entry points get the text from
 * memory or from a file, and parseDocument checks the nesting depth and builds a TinyXML tree.
 * GenerateGraphInfoFromPBGXml then walks the graph element's children by name and fills the header
 * fields, parameters, images, kernel sources, nodes and connections before calling parseAllKernel.
 * Parameter values written as comma lists go through getUnion, which reads as many slots as the
 * type table gives for the type, with pbScanInt or pbScanFloat. Attributes that are absent reach
 * the setters as null.
 */
#include "pbGraphReader.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "TinyXmlInput.h"
#include "pbNumberText.h"

namespace {

// Real graphs nest four levels; deeper documents are refused before TinyXML, which recurses per level, reads them.
constexpr int kMaxElementDepth = 256;

// The zero check is needed because strchr also finds the terminator, so '\0' would otherwise count
// as space and the loops using this would run past the end.
bool isXmlSpace(char c) { return c && std::strchr(" \t\n\v\f\r", c); }

char const* textOf(const TiXmlElement* e, char const* name) { return e->Attribute(name); }

// An integer attribute: `fallback` when it is absent or does not begin with a decimal integer.
int32_t intOf(const TiXmlElement* e, char const* name, int32_t fallback) {
  char const* text = e->Attribute(name);
  int32_t value = fallback;
  // pbScanInt leaves value untouched when no number starts the text, so the fallback survives;
  // text after the digits is ignored, so "12px" gives 12.
  if (text) pbScanInt(text, &value);
  return value;
}

// The text of an element whose first child is text (CDATA counts), or null.
char const* firstText(const TiXmlElement* e) {
  const TiXmlNode* child = e ? e->FirstChild() : nullptr;
  const TiXmlText* text = child ? child->ToText() : nullptr;
  return text ? text->Value() : nullptr;
}

// Numbers joined by commas, each comma directly after its number; reading stops at the first mismatch.
template <class T, class Scan>
void readList(char const* p, T* slots, int count, Scan scan) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (*p != ',') return;
      ++p;
    }
    // A failed scan stops here and leaves this slot and the later ones as they were. The scanners
    // skip spaces before a number but nothing skips them before a comma, so for int3 "1, 2 ,3"
    // gives 1 and 2 and leaves slot 2 at 0.
    if (!(p = scan(p, &slots[i]))) return;
  }
}

// Comparing lengths first makes "tru" and "trueX" differ from "true" and keeps memcmp within both
// strings.
bool isToken(char const* begin, char const* end, char const* word) {
  return static_cast<size_t>(end - begin) == std::strlen(word) && std::memcmp(begin, word, end - begin) == 0;
}

// Booleans: every token but the last ends at white space or a comma and must be followed by a comma; the last
// runs to the next white space. A token is true only when it is exactly "true", so one too long to be that is
// false without being copied anywhere.
void readBools(char const* p, uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    char const* begin = p;
    if (i + 1 < count) {
      while (*p && !std::strchr("\t\r\n ,", *p)) ++p;
      // A token that starts at white space or a comma is empty and ends reading. So for bool3
      // "true, true,true" sets only byte 0, and bytes 1 and 2 stay 0.
      if (p == begin) return;
      bytes[i] = isToken(begin, p, "true");
      if (*p != ',') return;
      ++p;
    } else {
      while (isXmlSpace(*p)) ++p;
      // The last token may follow white space, which was just skipped, and it runs to the next
      // white space or the end of the text, so anything after it is ignored.
      begin = p;
      while (*p && !isXmlSpace(*p)) ++p;
      bytes[i] = isToken(begin, p, "true");
    }
  }
}

pbValueUnion getUnion(char const* text, pbVariable::pbVariableType type) {
  pbValueUnion value;
  // Null or empty text gives the all-zero value; so does any type whose view is None (no type,
  // string, image).
  if (!text || !*text) return value;
  const pbTypeEntry& entry = pbTypeInfo(type);
  switch (entry.view) {
    case pbValueView::Integer:
      readList(text, value.i, entry.components, pbScanInt);
      break;
    case pbValueView::Float:
      readList(text, value.f, entry.components, pbScanFloat);
      break;
    case pbValueView::Byte:
      // A single bool compares the whole text, so "true " with a trailing space reads as false;
      // bool2 to bool4 go through readBools.
      if (type == pbVariable::pbBool)
        value.b[0] = std::strcmp(text, "true") == 0;
      else
        readBools(text, value.b, entry.components);
      break;
    case pbValueView::None:
      break;
  }
  return value;
}

void applyParameterMetadata(pbParameter& p, char const* name, char const* value) {
  if (!std::strcmp(name, "defaultValue")) {
    p.defaultValue = getUnion(value, p.type);
  } else if (!std::strcmp(name, "minValue")) {
    p.minValue = getUnion(value, p.type);
  } else if (!std::strcmp(name, "maxValue")) {
    p.maxValue = getUnion(value, p.type);
  } else if (!std::strcmp(name, "aeUIControl")) {
    p.aeUIControl = pbParameter::getAeUIControlID(value);
  } else if (!std::strcmp(name, "parameterType")) {
    // Passing false keeps "time" at id 4.
    p.parameterType = pbParameter::getParamTypeID(value, false);
  } else if (!std::strcmp(name, "displayName")) {
    p.setDisplayName(value);
  } else if (!std::strcmp(name, "aeDisplayName")) {
    p.setAeDisplayName(value);
  } else if (!std::strcmp(name, "enumValues")) {
    p.setEnumValues(value ? value : "");
  } else if (!std::strcmp(name, "aePopupString")) {
    p.setAePopupString(value ? value : "");
  } else if (!std::strcmp(name, "aePointRelativeDefaultValue")) {
    // This is read as float2 whatever the parameter's type. The flag is set even when the value is
    // absent or unreadable, and the point is then 0,0.
    const pbValueUnion point = getUnion(value, pbVariable::pbFloat2);
    p.hasAePointRelativeDefaultValue = true;
    p.aePointRelativeDefaultValue.x = point.f[0];
    p.aePointRelativeDefaultValue.y = point.f[1];
  }
}

pbVariable variableOf(const TiXmlElement* e) {
  return pbVariable(pbVariable::getTypeID(textOf(e, "type")), textOf(e, "name"));
}

int GenerateGraphInfoFromPBGXml(const TiXmlDocument& document, pbGraphInfo& target) {
  const TiXmlElement* graph = document.FirstChildElement("graph");
  // Only the first graph element is read, and nothing is written before this check, so a document
  // without one leaves target as it was.
  if (!graph) return 1;

  target.setName(textOf(graph, "name"));
  // A missing or non-numeric languageVersion becomes 1.
  target.languageVersion = intOf(graph, "languageVersion", 1);

  for (const TiXmlElement* m = graph->FirstChildElement("metadata"); m; m = m->NextSiblingElement("metadata")) {
    char const* name = textOf(m, "name");
    // Metadata without a name is skipped and unknown names are ignored; when a name repeats, the
    // last one wins.
    if (!name) continue;
    char const* value = textOf(m, "value");
    if (!std::strcmp(name, "namespace"))
      target.setNameSpace(value);
    else if (!std::strcmp(name, "vendor"))
      target.setVendor(value);
    else if (!std::strcmp(name, "version"))
      target.version = intOf(m, "value", 1);
    else if (!std::strcmp(name, "description"))
      target.setDescription(value);
  }

  for (const TiXmlElement* e = graph->FirstChildElement("parameter"); e; e = e->NextSiblingElement("parameter")) {
    char const* name = textOf(e, "name");
    char const* type = textOf(e, "type");
    // A parameter that lacks a name or a type is dropped. An unknown type word gives id 0, and
    // getUnion then leaves its values at zero.
    if (!name || !type) continue;
    pbParameter p;
    p.setName(name);
    // The type must be set before the metadata loop, because getUnion reads each value by it.
    p.type = pbVariable::getTypeID(type);
    for (const TiXmlElement* m = e->FirstChildElement("metadata"); m; m = m->NextSiblingElement("metadata"))
      if (char const* key = textOf(m, "name")) applyParameterMetadata(p, key, textOf(m, "value"));
    target.parameters.push_back(p);
  }

  for (const TiXmlElement* e = graph->FirstChildElement("inputImage"); e; e = e->NextSiblingElement("inputImage"))
    target.inputImages.push_back(variableOf(e));
  // Only the first outputImage element is used.
  if (const TiXmlElement* e = graph->FirstChildElement("outputImage")) target.outputImage = variableOf(e);

  // A kernel whose first child is not text, such as an empty element or one that starts with a
  // comment, adds no source.
  for (const TiXmlElement* e = graph->FirstChildElement("kernel"); e; e = e->NextSiblingElement("kernel"))
    if (char const* source = firstText(e)) target.kernelSources.push_back(aeString(source));

  for (const TiXmlElement* e = graph->FirstChildElement("node"); e; e = e->NextSiblingElement("node")) {
    pbGraphInfo::pbgNodeInfo node;
    node.setNodeID(textOf(e, "id"));
    node.setKernelName(textOf(e, "name"));
    node.setKernelNamespace(textOf(e, "namespace"));
    node.setKernelVendor(textOf(e, "vendor"));
    node.version = intOf(e, "version", 1);
    node.setClientID(textOf(e, "clientID"));
    // When evaluateParameters is absent, firstText gets null and the node gets null text.
    node.setEvaluateParameters(firstText(e->FirstChildElement("evaluateParameters")));
    target.nodes.push_back(node);
  }

  for (const TiXmlElement* e = graph->FirstChildElement("connect"); e; e = e->NextSiblingElement("connect")) {
    pbGraphInfo::pbgConnectionInfo c;
    char const* fromImage = textOf(e, "fromImage");
    // A fromImage attribute takes precedence, and then fromNode and fromOutput are not read.
    if (fromImage) {
      c.setFromImage(fromImage);
    } else {
      c.setFromNode(textOf(e, "fromNode"));
      c.setFromOutput(textOf(e, "fromOutput"));
    }
    if (char const* toImage = textOf(e, "toImage")) {
      c.setToImage(toImage);
      // Every connection into an image is ToOutput, whatever its source.
      c.kind = pbGraphInfo::ToOutput;
    } else {
      c.setToNode(textOf(e, "toNode"));
      c.setToInput(textOf(e, "toInput"));
      c.kind = fromImage ? pbGraphInfo::FromImage : pbGraphInfo::FromNode;
    }
    target.connections.push_back(c);
  }

  // This runs last, once kernelSources holds every kernel element's text.
  target.parseAllKernel();
  return 0;
}

// Parses with white space kept as written: condensing would join the lines of a kernel or function written
// without CDATA, and a "//" comment would then swallow the rest. The library's global setting is restored.
int parseDocument(char const* xml, TiXmlEncoding encoding, pbGraphInfo& target) {
  if (!xml) return 1;
  const std::string text = withCompleteUtf8(xml);
  // The depth is measured on the raw text before TinyXML builds its tree, so a document nested too
  // deep returns 1 without being parsed.
  if (tinyXmlDepth(text.c_str(), encoding, kMaxElementDepth) > kMaxElementDepth) return 1;
  const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
  TiXmlBase::SetCondenseWhiteSpace(false);
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, encoding);
  // The setting is restored before the error check, so the global setting gets its earlier value
  // back whether or not parsing failed.
  TiXmlBase::SetCondenseWhiteSpace(condensed);
  if (document.Error()) return 1;
  return GenerateGraphInfoFromPBGXml(document, target);
}

}  // namespace

int GenerateGraphInfoFromMemory(char const* xml, pbGraphInfo& target) {
  // Text from memory is always read as UTF-8, while a file is read with TinyXML's default encoding
  // handling.
  return parseDocument(xml, TIXML_ENCODING_UTF8, target);
}

int GenerateGraphInfo(char const* path, bool skip, pbGraphInfo& target) {
  // With skip set, 0 is returned without opening path or touching target.
  if (skip) return 0;
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return 1;
  std::string text;
  char buffer[65536];
  // Reads 64 KiB at a time until fread returns 0, which happens both at end of file and on a read
  // error; ferror tells the two apart.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  const bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) return 1;
  return parseDocument(text.c_str(), TIXML_DEFAULT_ENCODING, target);
}

// Exposes getUnion so outside code reads comma lists by the same rules, including zeros for slots
// that could not be read.
pbValueUnion getCsvUnionValue(char const* text, pbVariable::pbVariableType type) { return getUnion(text, type); }
