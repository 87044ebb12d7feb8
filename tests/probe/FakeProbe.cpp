// A stand-in for the shader probe that keeps its protocol, or breaks it, in the way TSY_FAKE_PROBE names, so that the
// tests can show the plug-in's side neither hangs nor takes a broken answer for a verdict. It takes the probe's
// arguments and answers on the channel they name:
//
//   pass          says it is ready and passes every pair
//   silent        never says anything
//   nowork        says it cannot work here
//   version       says it is ready in a protocol of another version
//   dies          ends (status 3) before it is ready
//   idle-death    says it is ready, then ends before a pair arrives
//   dies-once:F   ends before it begins the first pair unless the file F exists (which it makes), then passes
//   cut           begins a pair and ends halfway through its answer
//   garbage       answers a pair with a frame of no known type
//   overlong      answers a pair with a frame longer than any answer may be
//   hang          begins a pair and then waits for ever, using no processor time
//   costly:MS     takes MS milliseconds over every pair and passes it; given less, ends when its time is over as the
//                 probe's watch ends it (kExitTime)
//   late:MS       takes MS milliseconds to say it is ready, then as costly:MS
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "ProbeProtocol.h"

namespace {

using namespace probe;

int channel = -1;

void put(const std::string& bytes) {
  if (write(channel, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::_Exit(4);
}

// The processor time the next request gives; ends the process when the channel ends.
uint32_t request() {
  FrameReader reader(kMaxRequest);
  std::string payload;
  char buffer[4096];
  while (!reader.next(payload)) {
    const ssize_t got = read(channel, buffer, sizeof buffer);
    if (got <= 0) std::_Exit(0);
    reader.append(buffer, static_cast<size_t>(got));
  }
  uint32_t milliseconds = 0;
  std::string vertex, fragment;
  if (!readCompile(payload, milliseconds, vertex, fragment)) std::_Exit(5);
  return milliseconds;
}

[[noreturn]] void waitForEver() {
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--channel") == 0) channel = std::atoi(argv[i + 1]);
  const char* setting = std::getenv("TSY_FAKE_PROBE");
  const std::string mode = setting ? setting : "pass";
  if (channel < 0) return kExitCannotStart;

  if (mode == "silent") waitForEver();
  if (mode == "nowork") {
    put(noWorkFrame("no OpenGL here"));
    return 0;
  }
  if (mode == "version") {
    put(frame(std::string{kHello, 99, 0, 0, 0}));
    waitForEver();
  }
  if (mode == "dies") return 3;
  const bool late = mode.compare(0, 5, "late:") == 0;
  const uint32_t cost = late || mode.compare(0, 7, "costly:") == 0 ? std::atoi(mode.c_str() + (late ? 5 : 7)) : 0;
  if (late) std::this_thread::sleep_for(std::chrono::milliseconds(cost));
  put(helloFrame());
  if (mode == "idle-death") return 0;
  if (mode.compare(0, 10, "dies-once:") == 0) {
    const std::string marker = mode.substr(10);
    if (access(marker.c_str(), F_OK) != 0) {
      if (FILE* f = std::fopen(marker.c_str(), "w")) std::fclose(f);
      request();
      return 0;
    }
  }
  for (;;) {
    const uint32_t given = request();
    put(phaseFrame(kPhaseVertex));
    std::this_thread::sleep_for(std::chrono::milliseconds(given < cost ? given : cost));
    if (given < cost) return kExitTime;
    if (mode == "cut") {
      const std::string answer = resultFrame(DriverVerdict{});
      put(answer.substr(0, answer.size() / 2));
      return 0;
    }
    if (mode == "garbage") put(frame("Xwhatever"));
    if (mode == "overlong") put(std::string("\xff\xff\xff\x7f", 4));
    if (mode == "garbage" || mode == "overlong" || mode == "hang") waitForEver();
    DriverVerdict passed;
    passed.vertex.ok = passed.fragment.ok = passed.link.ok = true;
    put(phaseFrame(kPhaseFragment));
    put(phaseFrame(kPhaseLink));
    put(phaseFrame(kPhaseDraw));
    put(resultFrame(passed));
  }
}
