// What the plug-in and its shader probe say to each other over the probe's channel: frames of a 32-bit
// little-endian length and that many bytes, the first of which names the frame.
//
//   probe -> plug-in  'H' version       ready: its context is made and its compiler warmed up
//   probe -> plug-in  'N' text          it cannot work (no OpenGL context, say), and why; it ends after this
//   plug-in -> probe  'C' ms vertex fragment   compile, link and draw this pair (each text as a length and bytes)
//                                       within ms milliseconds
//   probe -> plug-in  'P' phase         the step it begins: 'v' vertex, 'f' fragment, 'l' link, 'd' draw
//   probe -> plug-in  'R' three stages  the driver's verdict: per stage (vertex, fragment, link) a byte 1 or 0 and
//                                       its info log
//
// Nothing here allocates in host memory or calls OpenGL: the plug-in and the probe program both build it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace probe {

constexpr uint32_t kProtocolVersion = 2;

enum FrameType : char {
  kHello = 'H',
  kNoWork = 'N',
  kCompile = 'C',
  kPhase = 'P',
  kResult = 'R',
};

enum Phase : char {
  kPhaseVertex = 'v',
  kPhaseFragment = 'f',
  kPhaseLink = 'l',
  kPhaseDraw = 'd',
};

// The probe's exit status when its watch finds it holding more memory than its cap allows, and when it finds the
// driver's work on a pair past the time it was given.
constexpr int kExitMemory = 75;
constexpr int kExitTime = 74;
// Its exit status when it cannot start (bad arguments, no channel to its parent).
constexpr int kExitCannotStart = 76;

// A frame from the probe is never longer than this: three info logs, each cut to kMaxLog bytes.
constexpr size_t kMaxLog = 64 * 1024;
constexpr size_t kMaxProbeFrame = 3 * (kMaxLog + 8) + 16;
// A request holds two shader texts; the plug-in reads files of at most 64 MiB.
constexpr size_t kMaxRequest = size_t(512) << 20;

// One step of the driver's work on a pair and its info log.
struct StageVerdict {
  bool ok = false;
  std::string log;
};

// The driver's verdict on a pair: each shader compiled or not, the program linked or not (a program is linked even
// when a stage failed, as the plug-in links it). A pair whose three steps passed was also drawn with.
struct DriverVerdict {
  StageVerdict vertex, fragment, link;
  bool passed() const { return vertex.ok && fragment.ok && link.ok; }
};

// `payload` with its length in front.
std::string frame(const std::string& payload);

std::string helloFrame();
std::string noWorkFrame(const std::string& why);
std::string compileFrame(uint32_t milliseconds, const std::string& vertex, const std::string& fragment);
std::string phaseFrame(Phase phase);
std::string resultFrame(const DriverVerdict& verdict);

// Readers of a frame's payload; false for a payload that is not a whole frame of that type.
bool readHello(const std::string& payload, uint32_t& version);
bool readNoWork(const std::string& payload, std::string& why);
bool readCompile(const std::string& payload, uint32_t& milliseconds, std::string& vertex, std::string& fragment);
bool readPhase(const std::string& payload, Phase& phase);
bool readResult(const std::string& payload, DriverVerdict& verdict);

// Collects bytes as they arrive and hands out whole frames. A length past `maxFrame` makes the stream malformed:
// nothing after it can be trusted.
class FrameReader {
 public:
  explicit FrameReader(size_t maxFrame) : maxFrame_(maxFrame) {}

  void append(const char* bytes, size_t n) { buffer_.append(bytes, n); }
  // The next whole frame's payload, if one has arrived.
  bool next(std::string& payload);
  bool malformed() const { return malformed_; }
  // Bytes of a frame begun but not finished.
  bool partial() const { return !buffer_.empty(); }
  void reset() {
    buffer_.clear();
    malformed_ = false;
  }

 private:
  size_t maxFrame_;
  std::string buffer_;
  bool malformed_ = false;
};

}  // namespace probe
