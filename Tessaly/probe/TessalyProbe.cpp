// The shader probe: a small program shipped beside the plug-in, which the plug-in starts and keeps running, so that
// the driver's compiler meets every new shader pair here first, in a process whose end costs the host nothing.
//
//   TessalyProbe --channel N --megabytes M
//
// N is the descriptor (on Windows the inherited handle) of the channel to the plug-in, on which it speaks the frames
// of ProbeProtocol.h; M the most memory the driver's work on one pair may take; each request names the time it may
// take. The work runs on a thread of 256 KiB of stack, less than any host gives the threads it calls the
// plug-in on, so a shader whose compiling would overflow a host thread's stack overflows this one first. A crash
// ends the process by its signal (on Windows its exception code), too much memory with kExitMemory, too much
// time with kExitTime; the plug-in ends it when it waits too long.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "OnStack.h"
#include "ProbeProtocol.h"
#include "ProbeWatch.h"
#include "ProbeWork.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// A sanitized build must still die of the driver's crash by its signal, as a release build does, rather than have the
// sanitizer report it and exit with a status of its own. Options set in ASAN_OPTIONS still win.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}
#endif

namespace {

using namespace probe;

constexpr size_t kStackBytes = 256 * 1024;

// The channel to the plug-in: blocking reads and writes of whole buffers.
class Channel {
 public:
#if defined(_WIN32)
  explicit Channel(uintptr_t handle) : handle_(reinterpret_cast<HANDLE>(handle)) {}
  // Bytes read into `buffer`; 0 at the end of the channel.
  size_t read(char* buffer, size_t n) {
    DWORD got = 0;
    return ReadFile(handle_, buffer, static_cast<DWORD>(n), &got, nullptr) ? got : 0;
  }
  bool write(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      DWORD put = 0;
      if (!WriteFile(handle_, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &put, nullptr)) return false;
      at += put;
    }
    return true;
  }

 private:
  HANDLE handle_;
#else
  explicit Channel(uintptr_t fd) : fd_(static_cast<int>(fd)) {}
  size_t read(char* buffer, size_t n) {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, n);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) return 0;
    }
  }
  bool write(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t put = ::write(fd_, bytes.data() + at, bytes.size() - at);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      at += static_cast<size_t>(put);
    }
    return true;
  }

 private:
  int fd_;
#endif
};

// Runs on the thread of the small stack: every call into the driver is made here. Returns when the plug-in ends the
// channel or sends what is not a request.
void serve(Channel& channel, ProbeWatch& watch) {
#if defined(_WIN32)
  // What the crash handler needs to run when this thread's stack has overflowed.
  ULONG guarantee = 32 * 1024;
  SetThreadStackGuarantee(&guarantee);
#endif
  ProbeWork work;
  std::string why;
  if (!work.start(why)) {
    channel.write(noWorkFrame(why));
    return;
  }
  if (!channel.write(helloFrame())) return;
  FrameReader reader(kMaxRequest);
  std::string payload, vertex, fragment;
  uint32_t milliseconds = 0;
  char buffer[16 * 1024];
  for (;;) {
    while (!reader.next(payload)) {
      const size_t got = channel.read(buffer, sizeof buffer);
      if (got == 0 || reader.malformed()) return;
      reader.append(buffer, got);
    }
    if (!readCompile(payload, milliseconds, vertex, fragment)) return;
    payload.clear();
    watch.begin(milliseconds / 1000.0);
    const DriverVerdict verdict = work.judge(vertex, fragment, [&](Phase p) { channel.write(phaseFrame(p)); });
    watch.end();
    if (!channel.write(resultFrame(verdict))) return;
  }
}

#if defined(_WIN32)
// A crash ends the process at once with the exception's code as its exit status: no error report, no debugger.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS* e) {
  TerminateProcess(GetCurrentProcess(), e->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}
#endif

void prepareProcess() {
#if defined(_WIN32)
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(endOnCrash);
#else
  // A probe that dies of what it compiles should not spend its last seconds writing a core.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
#endif
}

bool number(const char* text, uintmax_t& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  out = std::strtoumax(text, &end, 10);
  return *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  uintmax_t channelId = 0, megabytes = 0;
  bool haveChannel = false, haveCap = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--channel") == 0) haveChannel = number(argv[i + 1], channelId);
    if (std::strcmp(argv[i], "--megabytes") == 0) haveCap = number(argv[i + 1], megabytes) && megabytes > 0;
  }
  if (!haveChannel || !haveCap) return kExitCannotStart;
  prepareProcess();
  Channel channel(static_cast<uintptr_t>(channelId));
  ProbeWatch watch;
  watch.start(static_cast<size_t>(megabytes) << 20);
  if (!runOnStack(kStackBytes, [&] { serve(channel, watch); })) {
    channel.write(noWorkFrame("no thread of 256 KiB of stack could be made"));
  }
  // Tearing the driver down proves nothing and could fail in ways of its own.
  std::fflush(nullptr);
  std::_Exit(0);
}
