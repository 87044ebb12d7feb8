/*
 * Builds and parses the frames of the probe protocol. Writers put a type byte, little-endian
 * 32-bit numbers and length-prefixed texts into a payload, then frame puts the payload's length in
 * front. Every reader except readNoWork walks the payload with a Cursor that refuses any read past
 * the end, and accepts the payload only when the type byte matches and every byte is consumed.
 * FrameReader cuts a byte stream into payloads and marks the stream malformed on a zero or
 * oversized length.
 */
#include "ProbeProtocol.h"

namespace probe {

namespace {

// Least significant byte first: 0x01020304 becomes the bytes 04 03 02 01.
void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

void putText(std::string& out, const std::string& text) {
  putU32(out, static_cast<uint32_t>(text.size()));
  out += text;
}

// Reads a payload front to back; every read fails once one has run past its end.
class Cursor {
 public:
  explicit Cursor(const std::string& payload) : at_(payload.data()), end_(payload.data() + payload.size()) {}

  bool u32(uint32_t& v) {
    if (end_ - at_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(at_[i])) << (8 * i);
    at_ += 4;
    return true;
  }
  bool byte(char& c) {
    if (at_ == end_) return false;
    c = *at_++;
    return true;
  }
  bool text(std::string& s) {
    uint32_t n = 0;
    // The length is checked against the bytes left before assign, so a length like 0xFFFFFFFF in a
    // short payload fails rather than reading past the end.
    if (!u32(n) || static_cast<size_t>(end_ - at_) < n) return false;
    s.assign(at_, n);
    at_ += n;
    return true;
  }
  bool stage(StageVerdict& s) {
    char ok = 0;
    // Only 0 or 1 is accepted; any other byte makes the payload fail to parse as a stage.
    if (!byte(ok) || (ok != 0 && ok != 1)) return false;
    s.ok = ok == 1;
    return text(s.log);
  }
  bool done() const { return at_ == end_; }

 private:
  const char* at_;
  const char* end_;
};

// The payload's type byte, and a cursor behind it.
bool open(Cursor& c, FrameType type) {
  char t = 0;
  return c.byte(t) && t == type;
}

void putStage(std::string& out, const StageVerdict& s) {
  out += s.ok ? '\1' : '\0';
  // Cutting each log to kMaxLog keeps a result frame within kMaxProbeFrame.
  putText(out, s.log.size() > kMaxLog ? s.log.substr(0, kMaxLog) : s.log);
}

}  // namespace

std::string frame(const std::string& payload) {
  std::string out;
  out.reserve(payload.size() + 4);
  putU32(out, static_cast<uint32_t>(payload.size()));
  return out + payload;
}

std::string helloFrame() {
  std::string p(1, kHello);
  putU32(p, kProtocolVersion);
  return frame(p);
}

// The reason has no length in front, so readNoWork takes every byte after the type.
std::string noWorkFrame(const std::string& why) { return frame(std::string(1, kNoWork) + why.substr(0, kMaxLog)); }

std::string compileFrame(uint32_t milliseconds, const std::string& vertex, const std::string& fragment) {
  std::string p(1, kCompile);
  putU32(p, milliseconds);
  putText(p, vertex);
  putText(p, fragment);
  return frame(p);
}

std::string phaseFrame(Phase phase) { return frame(std::string{kPhase, static_cast<char>(phase)}); }

std::string resultFrame(const DriverVerdict& verdict) {
  std::string p(1, kResult);
  putStage(p, verdict.vertex);
  putStage(p, verdict.fragment);
  putStage(p, verdict.link);
  return frame(p);
}

bool readHello(const std::string& payload, uint32_t& version) {
  Cursor c(payload);
  return open(c, kHello) && c.u32(version) && c.done();
}

bool readNoWork(const std::string& payload, std::string& why) {
  if (payload.empty() || payload[0] != kNoWork) return false;
  why = payload.substr(1);
  return true;
}

bool readCompile(const std::string& payload, uint32_t& milliseconds, std::string& vertex, std::string& fragment) {
  Cursor c(payload);
  return open(c, kCompile) && c.u32(milliseconds) && c.text(vertex) && c.text(fragment) && c.done();
}

bool readPhase(const std::string& payload, Phase& phase) {
  Cursor c(payload);
  char p = 0;
  if (!open(c, kPhase) || !c.byte(p) || !c.done()) return false;
  // A letter that names none of the four phases is refused before the cast.
  if (p != kPhaseVertex && p != kPhaseFragment && p != kPhaseLink && p != kPhaseDraw) return false;
  phase = static_cast<Phase>(p);
  return true;
}

bool readResult(const std::string& payload, DriverVerdict& verdict) {
  Cursor c(payload);
  return open(c, kResult) && c.stage(verdict.vertex) && c.stage(verdict.fragment) && c.stage(verdict.link) &&
         c.done();
}

bool FrameReader::next(std::string& payload) {
  if (malformed_ || buffer_.size() < 4) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(buffer_[i])) << (8 * i);
  // Every payload holds at least its type byte, so zero is malformed too; malformed_ stays set
  // until reset, and later calls return false.
  if (n == 0 || n > maxFrame_) {
    malformed_ = true;
    return false;
  }
  // Waits for the rest: four buffered bytes saying 10 need 14 bytes before a payload is handed
  // out.
  if (buffer_.size() - 4 < n) return false;
  payload.assign(buffer_, 4, n);
  buffer_.erase(0, 4 + static_cast<size_t>(n));
  return true;
}

}  // namespace probe
