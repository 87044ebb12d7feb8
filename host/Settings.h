// The host application's persistent settings: sections of keyed values, kept in memory and seeded by tests.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "A.h"
#include "SuiteRegistry.h"

namespace tsyhost {

class Settings {
 public:
  enum class Kind { Text, Long, Float, Data };
  struct Value {
    Kind kind = Kind::Text;
    std::string bytes;  // text, or raw data
    A_long l = 0;
    A_FpLong f = 0;
  };
  typedef std::map<std::string, std::map<std::string, Value>> Sections;

  void setString(const std::string& section, const std::string& key, const std::string& text);
  void setLong(const std::string& section, const std::string& key, A_long value);
  void setFloat(const std::string& section, const std::string& key, A_FpLong value);
  void setData(const std::string& section, const std::string& key, const std::string& bytes);
  bool erase(const std::string& section, const std::string& key);
  const Value* find(const std::string& section, const std::string& key) const;

  Sections& sections() { return sections_; }
  const Sections& sections() const { return sections_; }

  // While refused, handing out the application blob fails with this code.
  void refuseBlob(A_Err code) { refuseBlob_ = code; }
  A_Err blobRefusal() const { return refuseBlob_; }

  // The application's preferences folder that version 3 of the suite names, and how often it was asked for. Its
  // handle ends with a zero unit unless told otherwise.
  std::u16string prefsDirectory = u"C:\\Users\\tsy\\AppData\\Roaming\\Adobe\\After Effects";
  bool prefsDirectoryTerminated = true;
  int prefsDirectoryQueries = 0;

 private:
  Sections sections_;
  A_Err refuseBlob_ = 0;
};

void registerPersistentDataSuite(SuiteRegistry& registry);

}  // namespace tsyhost
