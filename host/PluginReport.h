// What the plug-in told the user while it loaded a file or rendered: the messages it put on the Info panel and the
// error log it exports. The command-line host and the corpus report read failures from here, as a user would.
#pragma once
#include <string>
#include <vector>

#include "InfoPanel.h"
#include "PluginDriver.h"
#include "SimHost.h"

namespace tsyhost {

// Lines joined with "; ", each without its surrounding spaces, the empty ones left out.
std::string oneLine(const std::string& text);

// The Info panel messages from draw `from` on that say something went wrong, one line each ("!!!" left off a
// shader's notice). The plug-in's only other messages tell that a file was loaded.
std::vector<std::string> errorNotices(const InfoPanel& panel, size_t from = 0);

// The error log exported the way the user does it (About, yes to the export, a folder): the whole file, its
// header included; empty when the plug-in had no log. The plug-in clears its log once exported.
std::string exportErrorLog(SimHost& host, PluginDriver& driver);

// An exported log without its header (the platform and the driver's vendor, version and GLSL version).
std::string logEntries(const std::string& exported);

// The first line of log entries that says what went wrong; the log holds, per failed stage, the shader's name and
// tag ("name(f)") and the driver's info log.
std::string firstLogError(const std::string& entries);

}  // namespace tsyhost
