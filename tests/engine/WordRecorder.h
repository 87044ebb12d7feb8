// A consumer that keeps every word the reader delivers, with what came along with it.
#pragma once
#include <string>
#include <vector>

#include "ShaderReader.h"

struct DeliveredWord {
  std::string word;
  int length;
  ShaderReader::WordType type;
  ShaderReader::State state;
  int depth;
};

class WordRecorder : public ShaderReader::Parser {
 public:
  bool parse(ShaderReader* reader, int length, ShaderReader::WordType type, ShaderReader::State state,
             const aeString& word) override {
    words.push_back({std::string(word.c_str(), word.size()), length, type, state, reader->braceDepth});
    return false;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const DeliveredWord& w : words) out.push_back(w.word);
    return out;
  }
  std::vector<DeliveredWord> words;
};

// All words of a text, read by a fresh reader.
inline std::vector<DeliveredWord> wordsOf(const std::string& text) {
  ShaderReader reader(aeString(text.data(), text.size()));
  WordRecorder recorder;
  reader.parseLoop(recorder);
  return recorder.words;
}

inline std::vector<std::string> wordTexts(const std::string& text) {
  std::vector<std::string> out;
  for (const DeliveredWord& w : wordsOf(text)) out.push_back(w.word);
  return out;
}
