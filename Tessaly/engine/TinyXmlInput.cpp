#include "TinyXmlInput.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

// One reading of a text in the library's steps. Every function takes the position where the library's
// counterpart starts and returns where it ends, or null where the library stops with an error (or, for a
// declaration, stops without one): the library reads nothing after such a point.
class Reading {
 public:
  Reading(bool utf8, bool declarationSwitches, bool utf8AfterDeclaration, int limit)
      : utf8_(utf8),
        declarationSwitches_(declarationSwitches),
        utf8AfterDeclaration_(utf8AfterDeclaration),
        limit_(limit) {}

  // TiXmlDocument::Parse.
  int document(const char* p) {
    if (!p || !*p) return 0;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    if (declarationSwitches_ && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
      utf8_ = true;
      declarationSwitches_ = false;
    }
    p = skipWhite(p);
    while (p && *p && deepest_ <= limit_) {
      const Kind kind = identify(p);
      if (kind == None) break;
      p = kind == Element ? element(p) : leaf(kind, p);
      if (kind == Declaration && declarationSwitches_) {
        utf8_ = utf8AfterDeclaration_;
        declarationSwitches_ = false;
      }
      p = skipWhite(p);
    }
    return deepest_;
  }

 private:
  enum Kind { None, Declaration, Comment, CData, Unknown, Element };

  static bool isWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }
  static bool isAlpha(unsigned char b) { return b < 127 ? std::isalpha(b) != 0 : true; }
  static bool isAlphaNum(unsigned char b) { return b < 127 ? std::isalnum(b) != 0 : true; }
  static bool startsWith(const char* p, const char* tag) {
    return *p == *tag && std::strncmp(p, tag, std::strlen(tag)) == 0;
  }

  int lower(int c) const { return utf8_ ? (c < 128 ? std::tolower(c) : c) : std::tolower(c); }
  bool startsWithAnyCase(const char* p, const char* tag) const {
    for (; *p && *tag && lower(*p) == lower(*tag); ++p, ++tag) {
    }
    return *tag == 0;
  }

  // SkipWhiteSpace: null at the end of the text; in UTF-8 the byte-order marks count as white space.
  const char* skipWhite(const char* p) const {
    if (!p || !*p) return nullptr;
    for (;;) {
      const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
      if (utf8_ && u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF))))
        p += 3;
      else if (*p && isWhite(*p))
        ++p;
      else
        return p;
    }
  }

  static const char* readName(const char* p) {
    if (!p || !*p || !(isAlpha(*p) || *p == '_')) return nullptr;
    while (*p && (isAlphaNum(*p) || *p == '_' || *p == '-' || *p == '.' || *p == ':')) ++p;
    return p;
  }

  // GetEntity: a numeric reference runs to the next ";" wherever that is, markup included, when only digits stand
  // between it and the nearest "#" (or "x") before it.
  static const char* entity(const char* p) {
    if (p[1] == '#' && p[2]) {
      const bool hex = p[2] == 'x';
      if (hex && !p[3]) return nullptr;
      const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
      if (!semicolon) return nullptr;
      for (const char* d = semicolon - 1; *d != (hex ? 'x' : '#'); --d) {
        const bool digit = (*d >= '0' && *d <= '9') || (hex && ((*d >= 'a' && *d <= 'f') || (*d >= 'A' && *d <= 'F')));
        if (!digit) return nullptr;
      }
      return semicolon + 1;
    }
    for (const char* named : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
      if (startsWith(p, named)) return p + std::strlen(named);
    return p + 1;
  }

  // GetChar: in UTF-8 a lead byte takes the bytes it announces (withCompleteUtf8 has made sure they are there).
  const char* character(const char* p) const {
    const unsigned char b = static_cast<unsigned char>(*p);
    const int length = !utf8_ || b < 0xC2 || b >= 0xF5 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (length == 1) return *p == '&' ? entity(p) : p + 1;
    for (int k = 0; k < length && *p; ++k) ++p;
    return p;
  }

  // ReadText, white space kept: characters up to `end`, then past it; null when the text ends there or before.
  const char* readText(const char* p, const char* end) const {
    while (p && *p && !startsWith(p, end)) p = character(p);
    if (p && *p) p += std::strlen(end);
    return p && *p ? p : nullptr;
  }

  // TiXmlAttribute::Parse.
  const char* attribute(const char* p) const {
    p = readName(skipWhite(p));
    p = skipWhite(p);
    if (!p || *p != '=') return nullptr;
    p = skipWhite(p + 1);
    if (!p || !*p) return nullptr;
    if (*p == '\'') return readText(p + 1, "'");
    if (*p == '"') return readText(p + 1, "\"");
    for (; *p && !isWhite(*p) && *p != '/' && *p != '>'; ++p)
      if (*p == '\'' || *p == '"') return nullptr;
    return p;
  }

  // TiXmlNode::Identify, at a "<".
  Kind identify(const char* p) const {
    if (!p || *p != '<') return None;
    if (startsWithAnyCase(p, "<?xml")) return Declaration;
    if (startsWith(p, "<!--")) return Comment;
    if (startsWith(p, "<![CDATA[")) return CData;
    if (startsWith(p, "<!")) return Unknown;
    if (isAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_') return Element;
    return Unknown;
  }

  // The nodes that hold no elements.
  const char* leaf(Kind kind, const char* p) const {
    switch (kind) {
      case Declaration:  // TiXmlDeclaration::Parse: ends at the first ">" outside its attributes' values
        for (p += 5; p && *p;) {
          if (*p == '>') return p + 1;
          p = skipWhite(p);
          if (!p || !*p) return nullptr;
          if (startsWithAnyCase(p, "version") || startsWithAnyCase(p, "encoding") || startsWithAnyCase(p, "standalone"))
            p = attribute(p);
          else
            while (*p && *p != '>' && !isWhite(*p)) ++p;
        }
        return nullptr;
      case Comment:  // TiXmlComment::Parse
        for (p += 4; *p && !startsWith(p, "-->"); ++p) {
        }
        return *p ? p + 3 : p;
      case CData:  // TiXmlText::Parse of a CDATA section
        for (p += 9; *p && !startsWith(p, "]]>"); ++p) {
        }
        return readText(p, "]]>");
      default:  // TiXmlUnknown::Parse: ends at the first ">"
        for (++p; *p && *p != '>'; ++p) {
        }
        return *p ? p + 1 : p;
    }
  }

  // TiXmlText::Parse of character data: up to the "<" that follows it.
  const char* text(const char* p) const {
    p = readText(p, "<");
    return p ? p - 1 : nullptr;
  }

  // TiXmlElement::ReadValue up to the next element's start tag or the end tag: null when the text ends first.
  const char* content(const char* p) const {
    const char* withWhite = p;
    p = skipWhite(p);
    while (p && *p) {
      if (*p != '<') {
        p = text(withWhite);
      } else if (startsWith(p, "</")) {
        return p;
      } else {
        const Kind kind = identify(p);
        if (kind == Element) return p;
        p = leaf(kind, p);
      }
      withWhite = p;
      p = skipWhite(p);
    }
    return nullptr;
  }

  struct Name {
    const char* text;
    size_t length;
  };

  // TiXmlElement::Parse of an element and all it holds, the library's recursion kept as a list of the elements
  // open around the current one.
  const char* element(const char* p) {
    std::vector<Name> open;
    for (;;) {
      // The start tag at p.
      open.push_back(Name{nullptr, 0});
      deepest_ = std::max(deepest_, static_cast<int>(open.size()));
      if (deepest_ > limit_) return nullptr;
      const char* name = skipWhite(p + 1);
      p = readName(name);
      if (!p || !*p) return nullptr;
      open.back() = Name{name, static_cast<size_t>(p - name)};
      bool empty = false;
      for (;;) {
        p = skipWhite(p);
        if (!p || !*p) return nullptr;
        if (*p == '/') {
          if (p[1] != '>') return nullptr;
          p += 2;
          empty = true;
          break;
        }
        if (*p == '>') {
          ++p;
          break;
        }
        p = attribute(p);
        if (!p || !*p) return nullptr;
      }
      // Its content, then the end tags that close it and the elements around it, until another start tag.
      for (;;) {
        if (empty) {
          empty = false;
        } else {
          p = content(p);
          if (!p) return nullptr;
          if (!startsWith(p, "</")) break;
          const Name& closing = open.back();
          if (std::strncmp(p + 2, closing.text, closing.length) != 0) return nullptr;
          p = skipWhite(p + 2 + closing.length);
          if (!p || *p != '>') return nullptr;
          ++p;
        }
        open.pop_back();
        if (open.empty()) return p;
      }
    }
  }

  bool utf8_;
  bool declarationSwitches_;
  bool utf8AfterDeclaration_;
  const int limit_;
  int deepest_ = 0;
};

}  // namespace

std::string withCompleteUtf8(char const* xml) {
  std::string s(xml);
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    size_t k = 1;
    while (k < n && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) ++k;
    if (k < n)
      s[i] = '?';
    else
      i += n - 1;
  }
  return s;
}

int tinyXmlDepth(char const* text, TiXmlEncoding encoding, int limit) {
  if (encoding != TIXML_ENCODING_UNKNOWN)
    return Reading(encoding == TIXML_ENCODING_UTF8, false, false, limit).document(text);
  // Left to find the encoding itself, the library takes it from the first declaration's encoding attribute; both
  // readings are measured rather than that attribute's value decoded.
  return std::max(Reading(false, true, true, limit).document(text), Reading(false, true, false, limit).document(text));
}
