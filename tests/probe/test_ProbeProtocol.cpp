// The frames the plug-in and its shader probe exchange: each survives its way through the channel in pieces of any
// size, and a frame that is not whole, not of its type or longer than allowed is never read as one.
#include <gtest/gtest.h>

#include <string>

#include "ProbeProtocol.h"

namespace {

using namespace probe;

DriverVerdict refusedFragment() {
  DriverVerdict v;
  v.vertex = {true, ""};
  v.fragment = {false, std::string("0:1(35): error: `x' undeclared\n") + '\0' + "after a NUL"};
  v.link = {true, "warning"};
  return v;
}

// Feeds the bytes to a reader in pieces of `step` and collects the payloads it hands out.
std::vector<std::string> readInPieces(const std::string& bytes, size_t step) {
  FrameReader reader(kMaxProbeFrame);
  std::vector<std::string> payloads;
  std::string payload;
  for (size_t at = 0; at < bytes.size(); at += step) {
    reader.append(bytes.data() + at, std::min(step, bytes.size() - at));
    while (reader.next(payload)) payloads.push_back(payload);
  }
  EXPECT_FALSE(reader.malformed());
  EXPECT_FALSE(reader.partial());
  return payloads;
}

TEST(ProbeProtocol, EveryFrameComesThroughWholeInPiecesOfAnySize) {
  const std::string vertex = "void main() {}\n", fragment(70000, 'f');
  const DriverVerdict verdict = refusedFragment();
  const std::string bytes = helloFrame() + compileFrame(2500, vertex, fragment) + phaseFrame(kPhaseLink) +
                            resultFrame(verdict) + noWorkFrame("no context");
  for (size_t step : {size_t(1), size_t(3), size_t(4096), bytes.size()}) {
    SCOPED_TRACE(step);
    const std::vector<std::string> p = readInPieces(bytes, step);
    ASSERT_EQ(p.size(), 5u);
    uint32_t version = 0, milliseconds = 0;
    EXPECT_TRUE(readHello(p[0], version));
    EXPECT_EQ(version, kProtocolVersion);
    std::string v, f;
    ASSERT_TRUE(readCompile(p[1], milliseconds, v, f));
    EXPECT_EQ(milliseconds, 2500u);
    EXPECT_EQ(v, vertex);
    EXPECT_EQ(f, fragment);
    Phase phase = kPhaseVertex;
    ASSERT_TRUE(readPhase(p[2], phase));
    EXPECT_EQ(phase, kPhaseLink);
    DriverVerdict back;
    ASSERT_TRUE(readResult(p[3], back));
    EXPECT_EQ(back.vertex.ok, verdict.vertex.ok);
    EXPECT_EQ(back.fragment.ok, verdict.fragment.ok);
    EXPECT_EQ(back.fragment.log, verdict.fragment.log);
    EXPECT_EQ(back.link.log, verdict.link.log);
    EXPECT_FALSE(back.passed());
    std::string why;
    ASSERT_TRUE(readNoWork(p[4], why));
    EXPECT_EQ(why, "no context");
  }
}

// A log longer than an answer may carry is cut, so that the answer stays within what the plug-in accepts.
TEST(ProbeProtocol, ALongLogIsCutToTheLongestAnAnswerCarries) {
  DriverVerdict v;
  v.vertex.log = v.fragment.log = v.link.log = std::string(kMaxLog * 2, 'e');
  const std::string bytes = resultFrame(v);
  EXPECT_LE(bytes.size() - 4, kMaxProbeFrame);
  const std::vector<std::string> p = readInPieces(bytes, 1000);
  ASSERT_EQ(p.size(), 1u);
  DriverVerdict back;
  ASSERT_TRUE(readResult(p[0], back));
  EXPECT_EQ(back.fragment.log.size(), kMaxLog);
}

// A length of nothing or of more than the reader allows ends the stream: no later frame is read from it.
TEST(ProbeProtocol, ALengthOfNothingOrTooMuchMakesTheStreamMalformed) {
  for (const std::string& header : {std::string(4, '\0'), std::string("\xff\xff\xff\x7f", 4)}) {
    FrameReader reader(kMaxProbeFrame);
    const std::string bytes = header + helloFrame();
    reader.append(bytes.data(), bytes.size());
    std::string payload;
    EXPECT_FALSE(reader.next(payload));
    EXPECT_TRUE(reader.malformed());
    EXPECT_FALSE(reader.next(payload));
  }
}

// A frame cut short is never handed out, and says it is waiting for the rest.
TEST(ProbeProtocol, AFrameCutShortIsNotHandedOut) {
  const std::string bytes = resultFrame(refusedFragment());
  FrameReader reader(kMaxProbeFrame);
  reader.append(bytes.data(), bytes.size() - 1);
  std::string payload;
  EXPECT_FALSE(reader.next(payload));
  EXPECT_TRUE(reader.partial());
  EXPECT_FALSE(reader.malformed());
}

// Each reader takes only a whole payload of its own type: one byte more or less, another type, a stage result other
// than 0 or 1, or a text longer than what is left, is refused.
TEST(ProbeProtocol, APayloadThatIsNotWholeOrNotOfItsTypeIsRefused) {
  const std::string result = resultFrame(refusedFragment()).substr(4);
  const std::string compile = compileFrame(1, "v", "f").substr(4);
  DriverVerdict v;
  uint32_t n = 0;
  std::string a, b;
  Phase phase;
  EXPECT_FALSE(readResult(result + "x", v));
  EXPECT_FALSE(readResult(result.substr(0, result.size() - 1), v));
  EXPECT_FALSE(readResult(compile, v));
  std::string badStage = result;
  badStage[1] = 2;  // the vertex stage's result
  EXPECT_FALSE(readResult(badStage, v));
  std::string longText = compile;
  longText[5] = 100;  // the vertex text's length
  EXPECT_FALSE(readCompile(longText, n, a, b));
  EXPECT_FALSE(readCompile(result, n, a, b));
  EXPECT_FALSE(readHello(helloFrame().substr(4) + "x", n));
  EXPECT_FALSE(readPhase(std::string{kPhase, 'q'}, phase));
  EXPECT_FALSE(readPhase(std::string{kPhase}, phase));
  EXPECT_FALSE(readNoWork(helloFrame().substr(4), a));
}

}  // namespace
