// The text the graph reader hands TinyXML, and how deep the library will nest elements in it.
//
// TinyXML parses nested elements by recursion, with a cost per element that grows with its depth, so a deep
// document would overflow the host's stack or take time that grows with the square of its depth. The reader
// therefore measures the nesting first, by the library's own reading of every construct: where a comment,
// a CDATA section, a declaration, an unknown tag (a processing instruction, a stray closing tag) or a text with
// its character references ends, and where the library stops at an error. The measure can only be higher than
// the depth the library reaches (it reads on past a repeated attribute, which the library refuses), never lower.
#pragma once
#include <tinyxml.h>

#include <string>

// TinyXML steps over a UTF-8 lead byte by the length the byte announces, so a sequence cut short by the end of the
// text, or by bytes that cannot continue it, carries the library past the terminator. Such lead bytes become "?";
// well-formed UTF-8 is left as it is.
std::string withCompleteUtf8(char const* xml);

// The deepest element nesting that TiXmlDocument::Parse reaches on `text` (prepared by withCompleteUtf8) with
// this encoding and white space kept as written. Reading stops as soon as the depth passes `limit`; the result is
// then above the limit.
int tinyXmlDepth(char const* text, TiXmlEncoding encoding, int limit);
