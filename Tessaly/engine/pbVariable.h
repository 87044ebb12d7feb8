// A typed name of the kernel language, and the one table that says what each type id is.
#pragma once
#include <cstdint>

#include "aeString.h"

class pbVariable {
 public:
  // The id is the index of the type word in the type table; kernel text and graph files write the word.
  enum pbVariableType : int32_t {
    pbNoType = 0,
    pbInt = 1,
    pbInt2,
    pbInt3,
    pbInt4,
    pbFloat = 5,
    pbFloat2,
    pbFloat3,
    pbFloat4,
    pbFloat2x2 = 9,
    pbFloat3x3,
    pbFloat4x4,
    pbBool = 12,
    pbBool2,
    pbBool3,
    pbBool4,
    pbString = 16,
    pbImage1 = 17,
    pbImage2,
    pbImage3,
    pbImage4,
    pbPixel1 = 21,
    pbPixel2,
    pbPixel3,
    pbPixel4,
  };
  static constexpr int TypeCount = 25;

  pbVariable() = default;
  pbVariable(pbVariableType t, char const* n) : type(t) { setName(n); }
  pbVariable(const pbVariable&) = default;
  pbVariable& operator=(const pbVariable&) = default;
  virtual ~pbVariable() = default;

  // Keeps at most 31 characters in `name`; a longer name is also kept whole in `longName`, because the kernel body
  // (and so the shader) declares it as written.
  void setName(char const* n);
  // The name as the kernel text wrote it: what a shader declares and what a uniform lookup must use.
  char const* declaredName() const { return longName.empty() ? name : longName.c_str(); }

  // Id of a type word (exact, case-sensitive); 0 for null or a word that names no type.
  static pbVariableType getTypeID(char const* word);

  pbVariableType type = pbNoType;
  char name[32] = {};
  aeString longName;  // empty unless the name was longer than 31 characters
};

// How the slots of a value of some type are read.
enum class pbValueView { None, Integer, Float, Byte };

struct pbTypeEntry {
  char const* word;  // "" for type 0
  int components;    // value slots a parameter of the type fills
  pbValueView view;
};

// The entry of a type id; ids outside 0..24 give the entry of type 0.
const pbTypeEntry& pbTypeInfo(int type);
inline int pbComponentCount(int type) { return pbTypeInfo(type).components; }
inline char const* pbTypeWord(int type) { return pbTypeInfo(type).word; }

// True for the int and bool types (ids 1-4 and 12-15): a GLSL varying cannot carry them.
bool isNeedReplace(pbVariable::pbVariableType type);

// Copies at most 31 characters of text (null counts as empty) into a 32-byte field and terminates it.
void pbCopyName(char (&field)[32], char const* text);
