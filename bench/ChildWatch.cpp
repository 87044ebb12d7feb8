#include "ChildWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>
#include <vector>

#include "PluginFrame.h"

extern char** environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What the parent has read of the child so far.
struct ChildLog {
  Measurement m;
  bool started = false, done = false;
  long beforeKiB = 0;
  Clock::time_point startedAt;
  std::string pending;  // an unfinished line
  std::string printed;  // the first line the child printed that is not a report

  void take(const std::string& line) {
    const size_t prefix = std::strlen(kReportPrefix);
    if (line.compare(0, prefix, kReportPrefix) != 0) {
      if (printed.empty()) printed = line.substr(0, 300);
      return;
    }
    std::istringstream words(line.substr(prefix));
    std::string word;
    words >> word;
    if (word == "phase") {
      words >> m.phase;
    } else if (word == "start") {
      words >> beforeKiB;
      started = true;
      startedAt = Clock::now();
      m.phase = "compile";
    } else if (word == "error") {
      std::getline(words >> std::ws, m.error);
    } else if (word == "done") {
      words >> m.outcome >> m.compileSeconds >> m.linkSeconds >> m.drawSeconds >> m.megabytes;
      m.seconds = m.compileSeconds + m.linkSeconds + m.drawSeconds;
      done = true;
    }
  }

  // False when there was nothing to read.
  bool read(int fd) {
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      take(pending.substr(0, end));
    return true;
  }
};

// This program started again with `args` after its name, watched until it ends or is killed.
Measurement watchChild(std::vector<std::string> args, double seconds) {
  Measurement failed;
  failed.outcome = "failed";
  // Close-on-exec, so that a child started meanwhile by another thread does not hold this pipe open.
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return failed;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  args.insert(args.begin(), "compiler_sweep");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return failed;
  }

  ChildLog log;
  std::string killedFor;
  long peakKiB = 0;
  int status = 0;
  const Clock::time_point began = Clock::now();
  // Polled rather than waited for: the child's memory and time are watched while it runs.
  while (waitpid(pid, &status, WNOHANG) != pid) {
    pollfd ready{out[0], POLLIN, 0};
    if (poll(&ready, 1, 20) > 0) log.read(out[0]);
    peakKiB = std::max(peakKiB, static_cast<long>(residentBytes(pid) >> 10));
    if (!killedFor.empty()) continue;
    if (static_cast<size_t>(peakKiB) * 1024 > kChildMemory)
      killedFor = "memory";
    else if (since(began) > seconds)
      killedFor = "timeout";
    if (!killedFor.empty()) kill(pid, SIGKILL);
  }
  const Clock::time_point ended = Clock::now();
  // What the child wrote last is still in the pipe.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  while (log.read(out[0])) {
  }
  close(out[0]);

  Measurement m = log.m;
  if (m.error.empty()) m.error = log.printed;
  if (!killedFor.empty())
    m.outcome = killedFor;
  else if (WIFSIGNALED(status))
    m.outcome = std::string("crash:SIG") + sigabbrev_np(WTERMSIG(status));
  else if (!log.done)
    m.outcome = "failed";
  if (!log.done && log.started) {
    m.seconds = std::chrono::duration<double>(ended - log.startedAt).count();
    m.megabytes = std::max(0L, peakKiB - log.beforeKiB) / 1024.0;
  }
  return m;
}

}  // namespace

Measurement measureInChild(const std::string& dimension, long n, size_t stackBytes, double seconds) {
  return watchChild({kChildOption, dimension, std::to_string(n), std::to_string(stackBytes)}, seconds);
}

Measurement measureFileInChild(const std::string& path, size_t stackBytes, double seconds) {
  return watchChild({kFileChildOption, path, std::to_string(stackBytes)}, seconds);
}

}  // namespace bench
