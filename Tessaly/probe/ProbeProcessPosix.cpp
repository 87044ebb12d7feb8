#include "ProbeProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace probe {

namespace {

// The probe finds its channel here.
constexpr int kChildChannel = 3;

// Waits until the channel is ready for `events`; false when the deadline came first.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, millisecondsUntil(deadline));
    if (n > 0) return true;
    if (n == 0 && Clock::now() >= deadline) return false;
    if (n < 0 && errno != EINTR) return true;  // the read or write that follows reports what is wrong
  }
}

#if defined(__APPLE__)
bool closeOnExec(int fd) {
  const int flags = fcntl(fd, F_GETFD);
  return flags >= 0 && fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0;
}
#endif

// The two ends of the channel, both close-on-exec, neither raising SIGPIPE when the other end is gone.
bool makeChannel(int ends[2], std::string& why) {
#if defined(__APPLE__)
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
    why = std::strerror(errno);
    return false;
  }
  const int on = 1;
  for (int i = 0; i < 2; ++i) {
    if (!closeOnExec(ends[i]) || setsockopt(ends[i], SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on) != 0) {
      why = std::strerror(errno);
      close(ends[0]);
      close(ends[1]);
      return false;
    }
  }
#else
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    why = std::strerror(errno);
    return false;
  }
#endif
  // Both ends above the descriptors the child is given: dup2 would leave the child's end close-on-exec were it 3
  // already, and an end that took the place of a standard descriptor the host had closed would be handed to the
  // child as that descriptor.
  for (int i = 0; i < 2; ++i) {
    if (ends[i] > kChildChannel) continue;
    const int moved = fcntl(ends[i], F_DUPFD_CLOEXEC, kChildChannel + 1);
    close(ends[i]);
    ends[i] = moved;
  }
  if (ends[0] < 0 || ends[1] < 0) {
    why = std::strerror(errno);
    for (int i = 0; i < 2; ++i)
      if (ends[i] >= 0) close(ends[i]);
    return false;
  }
  return true;
}

#if defined(__APPLE__)
constexpr int kSendFlags = 0;
#else
constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

}  // namespace

std::string crashName(unsigned long code) {
  static const struct {
    int signal;
    const char* name;
  } kNames[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGILL, "SIGILL"},   {SIGFPE, "SIGFPE"},
                {SIGABRT, "SIGABRT"}, {SIGKILL, "SIGKILL"}, {SIGTRAP, "SIGTRAP"}, {SIGSYS, "SIGSYS"},
                {SIGTERM, "SIGTERM"}, {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"}, {SIGPIPE, "SIGPIPE"}};
  for (const auto& n : kNames)
    if (static_cast<unsigned long>(n.signal) == code) return n.name;
  return "signal " + std::to_string(code);
}

bool ProbeProcess::start(const std::string& program, size_t megabytes, std::string& why) {
  end();
  if (access(program.c_str(), X_OK) != 0) {
    why = program + ": " + std::strerror(errno);
    return false;
  }
  int ends[2];
  if (!makeChannel(ends, why)) return false;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, ends[1], kChildChannel);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // What the driver prints goes where the host's errors go, never into the channel; a host that has no place for
  // them gives the probe /dev/null for both, so that no file the driver opens takes the place of either.
  const bool errors = fcntl(STDERR_FILENO, F_GETFD) >= 0;
  if (errors) {
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // Nothing else of the host's is open in the probe, whether or not the host marked it close-on-exec, and every
  // signal has its default action, whatever the host ignores or blocks: a crash must end the probe.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#if defined(__APPLE__)
  flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
  if (errors) posix_spawn_file_actions_addinherit_np(&actions, STDERR_FILENO);
#else
  posix_spawn_file_actions_addclosefrom_np(&actions, kChildChannel + 1);
#endif
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, flags);

  const std::string channel = std::to_string(kChildChannel), cap = std::to_string(megabytes);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--channel"),
                             const_cast<char*>(channel.c_str()), const_cast<char*>("--megabytes"),
                             const_cast<char*>(cap.c_str()),     nullptr};
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[1]);
  if (failed != 0) {
    close(ends[0]);
    why = program + ": " + std::strerror(failed);
    return false;
  }
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  channel_ = ends[0];
  reader_.reset();
  return true;
}

bool ProbeProcess::started() const { return channel_ >= 0; }

long ProbeProcess::id() const { return pid_ > 0 ? static_cast<long>(pid_) : 0; }

ProbeProcess::Io ProbeProcess::send(const std::string& bytes, Clock::time_point deadline) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (channel_ < 0) return Io::Closed;
    const ssize_t put = ::send(channel_, bytes.data() + at, bytes.size() - at, kSendFlags);
    if (put > 0) {
      at += static_cast<size_t>(put);
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!waitFor(channel_, POLLOUT, deadline)) return Io::TimedOut;
    } else {
      return Io::Closed;
    }
  }
  return Io::Done;
}

ProbeProcess::Io ProbeProcess::receive(std::string& payload, Clock::time_point deadline) {
  for (;;) {
    if (reader_.next(payload)) return Io::Done;
    if (reader_.malformed()) return Io::Malformed;
    if (channel_ < 0) return Io::Closed;
    char buffer[64 * 1024];
    const ssize_t got = ::read(channel_, buffer, sizeof buffer);
    if (got > 0) {
      reader_.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!waitFor(channel_, POLLIN, deadline)) return Io::TimedOut;
    } else {
      return Io::Closed;
    }
  }
}

namespace {

// How a process ended, by its wait status.
ProcessEnd endOf(int status) {
  ProcessEnd how;
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    how.kind = code == kExitMemory ? ProcessEnd::OverMemory
               : code == kExitTime ? ProcessEnd::OverTime
                                   : ProcessEnd::Exited;
    how.code = static_cast<unsigned long>(code);
  } else if (WIFSIGNALED(status)) {
    how.kind = ProcessEnd::Crashed;
    how.code = static_cast<unsigned long>(WTERMSIG(status));
  }
  return how;
}

}  // namespace

// A process this one cannot wait for is not this one's to end: a forked copy of the host holds the id of a probe
// that is not its child, and a host that reaps every child leaves nothing to wait for.
bool ProbeProcess::ended(ProcessEnd& how) {
  if (pid_ <= 0) return true;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  how = got == pid_ ? endOf(status) : ProcessEnd{};
  pid_ = -1;
  return true;
}

void ProbeProcess::closeChannel() {
  if (channel_ >= 0) close(channel_);
  channel_ = -1;
  reader_.reset();
}

ProcessEnd ProbeProcess::end() {
  ProcessEnd how;
  closeChannel();
  if (pid_ <= 0 || ended(how)) return how;
  kill(pid_, SIGKILL);
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  pid_ = -1;
  // It may have ended by itself, of a crash say, before the kill reached it.
  if (got > 0) how = endOf(status);
  if (got <= 0 || (how.kind == ProcessEnd::Crashed && how.code == SIGKILL)) how.kind = ProcessEnd::Killed;
  return how;
}

ProcessEnd ProbeProcess::finish(Clock::time_point deadline) {
  closeChannel();
  ProcessEnd how;
  while (Clock::now() < deadline) {
    if (ended(how)) return how;
    const timespec pause{0, 2 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return end();
}

}  // namespace probe
