#include "ProbeProcess.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace probe {

namespace {

// Bytes read from the channel at a time, on the host's thread's stack.
constexpr DWORD kReadChunk = 16 * 1024;
// What the job lets the probe commit beyond its cap before the system refuses it memory: the probe's watch ends it
// at the cap first, naming the cause; the job's limit holds when the watch could not keep up.
constexpr size_t kJobHeadroom = size_t(512) << 20;
// The exit status the plug-in ends a probe with, none of the probe's own.
constexpr UINT kEndedByPlugin = 77;

std::wstring wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  w.resize(w.size() - 1);
  return w;
}

std::string windowsError(DWORD code) { return "Windows error " + std::to_string(code); }

}  // namespace

std::string crashName(unsigned long code) {
  static const struct {
    unsigned long code;
    const char* name;
  } kNames[] = {{0xC0000005, "access violation"},
                {0xC00000FD, "stack overflow"},
                {0xC000001D, "illegal instruction"},
                {0xC0000094, "integer division by zero"},
                {0xC0000409, "stack buffer overrun"},
                {0xC0000017, "no memory"},
                {0x80000003, "breakpoint"}};
  char text[64];
  std::snprintf(text, sizeof text, "exception 0x%08lX", code);
  std::string name = text;
  for (const auto& n : kNames)
    if (n.code == code) name = name + " (" + n.name + ")";
  return name;
}

bool ProbeProcess::start(const std::string& program, size_t megabytes, std::string& why) {
  end();
  const std::wstring path = wide(program);
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    why = program + ": " + windowsError(GetLastError());
    return false;
  }

  // The channel: a pipe of this process's own, its client end inherited by the probe and by nothing else.
  static LONG made = 0;
  wchar_t name[96];
  std::swprintf(name, sizeof name / sizeof name[0], L"\\\\.\\pipe\\TessalyProbe-%lu-%ld-%llu",
                static_cast<unsigned long>(GetCurrentProcessId()), InterlockedIncrement(&made),
                static_cast<unsigned long long>(GetTickCount64()));
  HANDLE server = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                   64 * 1024, 64 * 1024, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) {
    why = "no channel (" + windowsError(GetLastError()) + ")";
    return false;
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE client = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (client == INVALID_HANDLE_VALUE || !event) {
    why = "no channel (" + windowsError(GetLastError()) + ")";
    if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
    if (event) CloseHandle(event);
    CloseHandle(server);
    return false;
  }

  // The job ends the probe when its last handle closes, with the host if need be, and caps its memory.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                            JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION |
                                            JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  jobLimit_ = (megabytes << 20) * 2 + kJobHeadroom;
  limits.ProcessMemoryLimit = jobLimit_;
  if (job && !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    job = nullptr;
  }

  // Only the channel is inherited, named on the command line; the probe has no standard handles.
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  const bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &client,
                                                sizeof client, nullptr, nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.lpAttributeList = listed ? attributes : nullptr;
  std::wstring command = L"\"" + path + L"\" --channel " +
                         std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(client))) +
                         L" --megabytes " + std::to_wstring(static_cast<unsigned long long>(megabytes));
  PROCESS_INFORMATION info{};
  const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
  const BOOL created = CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                                      &startup.StartupInfo, &info);
  const DWORD error = GetLastError();
  if (listed) DeleteProcThreadAttributeList(attributes);
  CloseHandle(client);
  if (!created) {
    why = program + ": " + windowsError(error);
    if (job) CloseHandle(job);
    CloseHandle(event);
    CloseHandle(server);
    return false;
  }
  // A host that runs in a job which allows no job of its own for its children (before Windows 8) leaves the probe
  // without one; its watch still caps its memory.
  if (job && !AssignProcessToJobObject(job, info.hProcess)) {
    CloseHandle(job);
    job = nullptr;
  }
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  job_ = job;
  pipe_ = server;
  event_ = event;
  reader_.reset();
  return true;
}

bool ProbeProcess::started() const { return pipe_ != nullptr; }

long ProbeProcess::id() const { return process_ ? static_cast<long>(GetProcessId(process_)) : 0; }

namespace {

using Io = ProbeProcess::Io;

// One overlapped read (or write) of the channel, waited for no later than the deadline and cancelled then; `moved`
// holds the bytes it moved, also when it was cancelled after moving some.
Io transfer(HANDLE pipe, HANDLE event, HANDLE process, bool write, char* data, DWORD n, Clock::time_point deadline,
            DWORD& moved) {
  OVERLAPPED o{};
  o.hEvent = event;
  ResetEvent(event);
  moved = 0;
  if (write ? WriteFile(pipe, data, n, nullptr, &o) : ReadFile(pipe, data, n, nullptr, &o))
    return GetOverlappedResult(pipe, &o, &moved, FALSE) ? Io::Done : Io::Closed;
  if (GetLastError() != ERROR_IO_PENDING) return Io::Closed;
  HANDLE both[2] = {event, process};
  const DWORD r = WaitForMultipleObjects(2, both, FALSE, static_cast<DWORD>(millisecondsUntil(deadline)));
  // The probe gone, what it wrote last may still arrive; a moment is all it takes.
  if (r == WAIT_OBJECT_0 + 1) WaitForSingleObject(event, 100);
  if (GetOverlappedResult(pipe, &o, &moved, FALSE)) return Io::Done;
  if (GetLastError() != ERROR_IO_INCOMPLETE) return Io::Closed;
  CancelIoEx(pipe, &o);
  // The cancelled operation must be over before its OVERLAPPED goes.
  if (GetOverlappedResult(pipe, &o, &moved, TRUE) && moved) return Io::Done;
  return r == WAIT_OBJECT_0 + 1 ? Io::Closed : Io::TimedOut;
}

}  // namespace

ProbeProcess::Io ProbeProcess::send(const std::string& bytes, Clock::time_point deadline) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (!pipe_) return Io::Closed;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1 << 20));
    DWORD put = 0;
    // Written from, never into.
    char* from = const_cast<char*>(bytes.data() + at);
    const Io io = transfer(pipe_, event_, process_, true, from, chunk, deadline, put);
    if (io != Io::Done) return io;
    at += put;
  }
  return Io::Done;
}

ProbeProcess::Io ProbeProcess::receive(std::string& payload, Clock::time_point deadline) {
  for (;;) {
    if (reader_.next(payload)) return Io::Done;
    if (reader_.malformed()) return Io::Malformed;
    if (!pipe_) return Io::Closed;
    char buffer[kReadChunk];
    DWORD got = 0;
    const Io io = transfer(pipe_, event_, process_, false, buffer, sizeof buffer, deadline, got);
    if (io != Io::Done) return io;
    if (got == 0) return Io::Closed;
    reader_.append(buffer, got);
  }
}

bool ProbeProcess::ended(ProcessEnd& how) {
  if (!process_) return true;
  if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  how = ProcessEnd{};
  how.code = code;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  const bool overJob =
      job_ && QueryInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr) &&
      limits.PeakProcessMemoryUsed + (1 << 20) >= jobLimit_;
  if (code == static_cast<DWORD>(kExitMemory) || overJob)
    how.kind = ProcessEnd::OverMemory;
  else if (code == static_cast<DWORD>(kExitTime))
    how.kind = ProcessEnd::OverTime;
  else if (code >= 0xC0000000u)
    how.kind = ProcessEnd::Crashed;
  else
    how.kind = ProcessEnd::Exited;
  CloseHandle(process_);
  process_ = nullptr;
  return true;
}

void ProbeProcess::closeChannel() {
  if (pipe_) CloseHandle(pipe_);
  if (event_) CloseHandle(event_);
  pipe_ = event_ = nullptr;
  reader_.reset();
}

ProcessEnd ProbeProcess::end() {
  closeChannel();
  ProcessEnd how;
  if (process_ && !ended(how)) {
    TerminateProcess(process_, kEndedByPlugin);
    WaitForSingleObject(process_, 5000);
    // It may have ended by itself, of a crash say, before it was terminated.
    if (!ended(how)) {
      CloseHandle(process_);
      process_ = nullptr;
    }
    if (how.kind == ProcessEnd::Unknown || (how.kind == ProcessEnd::Exited && how.code == kEndedByPlugin))
      how.kind = ProcessEnd::Killed;
  }
  if (job_) CloseHandle(job_);
  job_ = nullptr;
  return how;
}

ProcessEnd ProbeProcess::finish(Clock::time_point deadline) {
  closeChannel();
  ProcessEnd how;
  if (process_ && WaitForSingleObject(process_, static_cast<DWORD>(millisecondsUntil(deadline))) == WAIT_OBJECT_0 &&
      ended(how)) {
    if (job_) CloseHandle(job_);
    job_ = nullptr;
    return how;
  }
  return end();
}

}  // namespace probe
