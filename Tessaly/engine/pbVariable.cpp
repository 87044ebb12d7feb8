/*
 * Holds the one type table, whose row index is the type id, with its helpers. pbTypeInfo looks up
 * a row and folds ids out of range to row 0, getTypeID searches the table by word, and pbCopyName
 * bounds every 32-byte name field.
 */
#include "pbVariable.h"

#include <cstring>

namespace {

// Rows must stay in the enum's order because the id is the row index; the component counts set how
// many slots getUnion reads.
const pbTypeEntry kTypes[pbVariable::TypeCount] = {
    {"", 0, pbValueView::None},
    {"int", 1, pbValueView::Integer},
    {"int2", 2, pbValueView::Integer},
    {"int3", 3, pbValueView::Integer},
    {"int4", 4, pbValueView::Integer},
    {"float", 1, pbValueView::Float},
    {"float2", 2, pbValueView::Float},
    {"float3", 3, pbValueView::Float},
    {"float4", 4, pbValueView::Float},
    {"float2x2", 4, pbValueView::Float},
    {"float3x3", 9, pbValueView::Float},
    {"float4x4", 16, pbValueView::Float},
    {"bool", 1, pbValueView::Byte},
    {"bool2", 2, pbValueView::Byte},
    {"bool3", 3, pbValueView::Byte},
    {"bool4", 4, pbValueView::Byte},
    {"string", 0, pbValueView::None},
    {"image1", 1, pbValueView::None},
    {"image2", 2, pbValueView::None},
    {"image3", 3, pbValueView::None},
    {"image4", 4, pbValueView::None},
    {"pixel1", 1, pbValueView::Float},
    {"pixel2", 2, pbValueView::Float},
    {"pixel3", 3, pbValueView::Float},
    {"pixel4", 4, pbValueView::Float},
};

}  // namespace

const pbTypeEntry& pbTypeInfo(int type) {
  if (type < 0 || type >= pbVariable::TypeCount) type = 0;
  return kTypes[type];
}

bool isNeedReplace(pbVariable::pbVariableType type) {
  return (type >= pbVariable::pbInt && type <= pbVariable::pbInt4) ||
         (type >= pbVariable::pbBool && type <= pbVariable::pbBool4);
}

void pbCopyName(char (&field)[32], char const* text) {
  size_t n = text ? strnlen(text, sizeof field - 1) : 0;
  // strnlen stops at 31, so a 40-character name copies 31 characters and the terminator goes in
  // the last byte; null copies nothing.
  if (n) std::memcpy(field, text, n);
  field[n] = '\0';
}

void pbVariable::setName(char const* n) {
  pbCopyName(name, n);
  // A name of 32 or more characters was cut short, so the whole text goes to longName; a shorter
  // name clears any earlier one.
  if (n && std::strlen(n) >= sizeof name)
    longName = n;
  else
    longName.clear();
}

pbVariable::pbVariableType pbVariable::getTypeID(char const* word) {
  if (!word) return pbNoType;
  for (int i = 0; i < TypeCount; ++i)
    if (std::strcmp(kTypes[i].word, word) == 0) return static_cast<pbVariableType>(i);
  return pbNoType;
}
