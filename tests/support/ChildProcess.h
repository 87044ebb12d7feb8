// Work done in a child process, so that a test can give it limits of its own (the largest file it may write), see
// what it cost (its peak resident memory) and survive whatever it does.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct ChildResult {
  int exitStatus = -1;  // -1 when a signal ended it
  int signal = 0;
  long peakKiB = 0;     // the child's largest resident set
  std::string out, err;
};

namespace child_process_detail {

// An unnamed file in the temporary folder (TMPDIR where it is set).
inline int captureFile() {
  std::error_code ec;
  std::string name = (std::filesystem::temp_directory_path(ec) / "tsy-child-XXXXXX").string();
  const int fd = mkstemp(&name[0]);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

inline std::string readAll(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

}  // namespace child_process_detail

// A child started by startChild, to be waited for with finishChild.
struct StartedChild {
  pid_t pid = -1;
  int out = -1, err = -1;  // where its standard output and error go
};

// Starts body() in a forked child whose standard output and error are captured; its exit status is body's result.
// With a file-size limit, writing past it fails with EFBIG (the signal that would end the child is ignored).
inline StartedChild startChild(const std::function<int()>& body, rlim_t fileSizeLimit = 0) {
  using namespace child_process_detail;
  StartedChild c;
  c.out = captureFile();
  c.err = captureFile();
  std::fflush(nullptr);
  c.pid = fork();
  if (c.pid == 0) {
    dup2(c.out, STDOUT_FILENO);
    dup2(c.err, STDERR_FILENO);
    if (fileSizeLimit) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    const int status = body();
    std::fflush(nullptr);
    _exit(status);
  }
  return c;
}

// Waits for the child to end and collects what it left.
inline ChildResult finishChild(const StartedChild& c) {
  using namespace child_process_detail;
  ChildResult r;
  int status = 0;
  rusage usage{};
  if (c.pid > 0 && wait4(c.pid, &status, 0, &usage) == c.pid) {
    if (WIFEXITED(status)) r.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.peakKiB = usage.ru_maxrss;
  }
  r.out = readAll(c.out);
  r.err = readAll(c.err);
  return r;
}

// Runs body() in a child as startChild does, and waits for it.
inline ChildResult runInChild(const std::function<int()>& body, rlim_t fileSizeLimit = 0) {
  return finishChild(startChild(body, fileSizeLimit));
}

// Runs a program with these arguments (the first is the program's path) the same way, with `environment`
// ("NAME=value" each) added to the environment it inherits.
inline ChildResult runProgram(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0,
                              const std::vector<std::string>& environment = {}) {
  return runInChild(
      [&] {
        for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        std::perror("execv");
        return 127;
      },
      fileSizeLimit);
}
