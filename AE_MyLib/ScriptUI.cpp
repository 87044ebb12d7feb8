/*
 * Builds short scripts as text, with every caller string escaped into a double-quoted literal, and
 * runs them through the utility suite's ExecuteScript. Dialog results come back as the script's
 * result text, are owned by memory wrappers while they are read, and are then either returned as
 * strings or copied into a caller buffer by copyOut.
 */
#include "ScriptUI.h"

#include <cstring>

#include "AEO_Memory.h"
#include "AEO_UtilitySuite.h"
#include "_JST_String.h"

namespace {

// The split and join of this string type do the replacements in escapeSquenceToString.
typedef _JST::String<aeAllocator> JSString;

aeString E(char const* text) { return ScriptUI::escapeSquenceToString(aeString(text)); }

// Runs the script and gives its result text, or the empty text when it failed or gave none. Whatever handles the
// host gave are freed; a failed call's result is not read.
aeString resultOf(SPBasicSuite& basic, const aeString& script, bool withError) {
  // The owners are made before err is tested, so the host's handles are freed on the failure path
  // too.
  AEGP_MemHandle result = nullptr, error = nullptr;
  const A_Err err = AEO::UtilitySuite::ExecuteScript(basic, script.c_str(), 0, &result, withError ? &error : nullptr);
  AEO::Memory errorOwner(basic, error);
  AEO::Memory resultOwner(basic, result);
  if (err || !result) return aeString();
  return resultOwner.getText();
}

// The literal text "null" counts as nothing chosen; buffer needs size + 1 bytes, so text "C:\ab"
// with size 2 copies "C:", writes the NUL at index 2 and returns 2.
unsigned int copyOut(const aeString& text, bool emptyIsNothing, unsigned int size, char* buffer) {
  if (text == "null" || (emptyIsNothing && text.empty())) {
    buffer[0] = '\0';
    return 0;
  }
  const unsigned int n = text.size() < size ? static_cast<unsigned int>(text.size()) : size;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

aeString fileScript(char const* prompt, char const* filter) {
  aeString s = "function main(){var file = File.openDialog(\"";
  s += E(prompt);
  s += "\",\"";
  s += E(filter);
  // A cancelled dialog returns the empty string rather than null.
  s += "\");if(file != null){return file.fsName;}else{return \"\";}}main();";
  return s;
}

aeString folderScript(char const* prompt) {
  aeString s = "function main(){var folder = Folder.selectDialog(\"";
  s += E(prompt);
  s += "\"); if(folder != null){return folder.fsName;}else{return \"\";}}main();";
  return s;
}

}  // namespace

aeString ScriptUI::escapeSquenceToString(aeString const& text) {
  // Backslashes first, so that the ones the later steps add stay single. U+2028 and U+2029 end a script line like
  // a line feed does, so they must not stand raw inside the literal either.
  static const struct {
    const char* from;
    const char* to;
  } steps[] = {{"\\", "\\\\"},          {"\a", ""},        {"\b", "\\b"},  {"\f", "\\f"}, {"\n", "\\n"},
               {"\r", "\\r"},           {"\t", "\\t"},     {"\v", "\\v"},  {"?", "\\?"},  {"\"", "\\\""},
               {"'", "\\'"},            {"\xE2\x80\xA8", "\\u2028"},       {"\xE2\x80\xA9", "\\u2029"}};
  JSString s(text.c_str());
  // Each step replaces every occurrence by splitting on it and joining with the replacement; for
  // example, a"b becomes a\"b, while \a is dropped rather than escaped.
  for (const auto& step : steps) s = s.split(JSString(step.from)).join(JSString(step.to));
  return aeString(s.c_str(), s.length());
}

void ScriptUI::alert(SPBasicSuite& basic, char const* message, char const* title, bool errorIcon) {
  aeString s = "alert(\"";
  s += E(message);
  s += "\",\"";
  s += E(title);
  s += "\",";
  s += errorIcon ? "true" : "false";
  s += ");";
  // No result is asked for, so whether the alert ran is not reported.
  AEO::UtilitySuite::ExecuteScript(basic, s.c_str(), 0, nullptr, nullptr);
}

bool ScriptUI::confirm(SPBasicSuite& basic, char const* title, char const* message, bool noAsDefault) {
  aeString s = "confirm(\"";
  // The script's argument order is message, then the no-as-default flag, then title, unlike this
  // method's parameters.
  s += E(message);
  s += "\",";
  s += noAsDefault ? "true" : "false";
  s += ",\"";
  s += E(title);
  s += "\");";
  // A failed script gives the empty text and so reads as no.
  return resultOf(basic, s, true) == "true";
}

bool ScriptUI::fileOpenDialog2(SPBasicSuite& basic, char const* prompt, char const* filter, aeString& out) {
  out = resultOf(basic, fileScript(prompt, filter), false);
  return !out.empty();
}

bool ScriptUI::folderSelectDialog2(SPBasicSuite& basic, char const* prompt, aeString& out) {
  out = resultOf(basic, folderScript(prompt), false);
  // Unlike fileOpenDialog2, this also rejects the text "null".
  return !out.empty() && out != "null";
}

unsigned int ScriptUI::fileOpenDialog(SPBasicSuite& basic, char const* prompt, char const* filter, unsigned int size,
                                      char* buffer) {
  return copyOut(resultOf(basic, fileScript(prompt, filter), false), false, size, buffer);
}

unsigned int ScriptUI::folderSelectDialog(SPBasicSuite& basic, char const* prompt, unsigned int size, char* buffer) {
  // emptyIsNothing is true here and false for the file picker.
  return copyOut(resultOf(basic, folderScript(prompt), false), true, size, buffer);
}
