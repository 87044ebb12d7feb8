// The deepest element nesting of the document TinyXML builds from a text, to hold the graph reader's nesting
// guard against: the library keeps what it read up to an error, so the document shows how deep its parse went.
// The walk is not recursive, and the text must nest no deeper than the library's own recursion takes.
#pragma once
#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

inline int tinyXmlTreeDepth(const std::string& text, TiXmlEncoding encoding) {
  const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
  TiXmlBase::SetCondenseWhiteSpace(false);
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, encoding);
  TiXmlBase::SetCondenseWhiteSpace(condensed);
  int deepest = 0;
  std::vector<std::pair<const TiXmlNode*, int>> open{{&document, 0}};
  while (!open.empty()) {
    const std::pair<const TiXmlNode*, int> n = open.back();
    open.pop_back();
    for (const TiXmlNode* c = n.first->FirstChild(); c; c = c->NextSibling()) {
      const int depth = n.second + (c->ToElement() ? 1 : 0);
      deepest = std::max(deepest, depth);
      open.push_back({c, depth});
    }
  }
  return deepest;
}
