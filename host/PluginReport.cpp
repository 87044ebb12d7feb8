/*
 * Turns what the plug-in showed the user into text the host can compare. errorNotices filters Info
 * panel draws down to failure messages. exportErrorLog runs the About command with a queued "yes"
 * and a queued folder, then reads the file the plug-in wrote there. logEntries and firstLogError
 * cut that file down to its first useful line.
 */
#include "PluginReport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempFolder.h"

namespace tsyhost {

std::string oneLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, r;
  while (std::getline(in, line)) {
    // Only spaces are trimmed, not tabs. For example, "  a \n\n b" gives "a; b".
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    r += (r.empty() ? "" : "; ") + line.substr(first, line.find_last_not_of(' ') + 1 - first);
  }
  return r;
}

std::vector<std::string> errorNotices(const InfoPanel& panel, size_t from) {
  static const char* const kLoaded[] = {"Kernel has been loaded from file:", "Graph has been loaded from file:",
                                        "Kernel has been loaded from memory", "Graph has been loaded from memory"};
  std::vector<std::string> notices;
  const std::vector<InfoPanel::Draw>& draws = panel.draws();
  for (size_t i = from; i < draws.size(); ++i) {
    std::string text;
    // A draw's present lines are joined with newlines; absent ones are skipped.
    for (const InfoPanel::Line& l : draws[i].lines)
      if (l) text += (text.empty() ? "" : "\n") + *l;
    bool loaded = false;
    // rfind(prefix, 0) == 0 is a prefix test.
    for (const char* news : kLoaded) loaded = loaded || text.rfind(news, 0) == 0;
    if (loaded) continue;
    // Only a leading "!!!" is removed, after the lines are joined.
    if (text.rfind("!!!", 0) == 0) text.erase(0, 3);
    const std::string line = oneLine(text);
    if (!line.empty()) notices.push_back(line);
  }
  return notices;
}

std::string exportErrorLog(SimHost& host, PluginDriver& driver) {
  TempFolder folder("tsy-log-");
  if (!folder.made()) return "";
  ScriptEngine& scripts = host.scripts();
  // The queue lengths are noted before the answers are pushed, so the loops below remove only what
  // the plug-in left unused above those lengths.
  const size_t confirms = scripts.confirmAnswers.size(), folders = scripts.selectDialogAnswers.size();
  scripts.confirmAnswers.push_back(true);
  scripts.selectDialogAnswers.push_back(folder.path());
  driver.about();
  // Without a log the plug-in asks nothing: the answers must not wait for a later question.
  while (scripts.confirmAnswers.size() > confirms) scripts.confirmAnswers.pop_back();
  while (scripts.selectDialogAnswers.size() > folders) scripts.selectDialogAnswers.pop_back();
  // When no log was written, nothing is read and the result is empty.
  std::ifstream in(std::filesystem::path(folder.path()) / "Tessaly_error_log.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string logEntries(const std::string& exported) {
  size_t at = 0;
  // The header is the first four newline-ended lines; a text with fewer than four gives an empty
  // result.
  for (int i = 0; i < 4; ++i) {
    const size_t end = exported.find('\n', at);
    if (end == std::string::npos) return std::string();
    at = end + 1;
  }
  return exported.substr(at);
}

std::string firstLogError(const std::string& entries) {
  std::istringstream in(entries);
  std::string line, fallback;
  while (std::getline(in, line)) {
    // A tag line ends in one character between parentheses, such as "blur(f)". Tags and empty
    // lines are skipped. The match on "error" is case-sensitive, and the first other line is the
    // fallback.
    const bool tag = line.size() >= 3 && line[line.size() - 3] == '(' && line.back() == ')';
    if (tag || line.empty()) continue;
    if (line.find("error") != std::string::npos) return line;
    if (fallback.empty()) fallback = line;
  }
  return fallback;
}

}  // namespace tsyhost
