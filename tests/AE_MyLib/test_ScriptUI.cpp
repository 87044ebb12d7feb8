// The dialogs' scripts, byte for byte, and caller texts run through the real script engine: whatever they hold,
// they reach the stand-ins unchanged (bell removed) and nothing else runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AEGP_UtilitySuite.h"
#include "HostFixture.h"
#include "ScriptUI.h"

namespace {

class ScriptUITest : public HostFixture {
 protected:
  SPBasicSuite& basic() { return *host.suites().basic(); }
  tsyhost::ScriptEngine& engine() { return host.scripts(); }
  // Reads the newest run, so it is only valid after at least one dialog has run; back() on an
  // empty list is undefined.
  const std::string& lastScript() { return engine().runs().back().script; }
};

// confirm takes the title before the message, but its script passes message, flag, title, so the
// argument order is checked along with the escaping of the newline and the question mark. Each
// dialog-2 script wraps the dialog in main() and returns the chosen fsName, or an empty string for
// null. The folder script keeps a space after its first semicolon that the file script lacks.
TEST_F(ScriptUITest, TheFourScriptsByteForByte) {
  ScriptUI::alert(basic(), "Please select where export log", "TSY exports log", false);
  EXPECT_EQ(lastScript(), "alert(\"Please select where export log\",\"TSY exports log\",false);");
  ScriptUI::alert(basic(), "m", "t", true);
  EXPECT_EQ(lastScript(), "alert(\"m\",\"t\",true);");
  ScriptUI::confirm(basic(), "Tessaly", "Tessaly has error log.\nDo you export this?", true);
  EXPECT_EQ(lastScript(), "confirm(\"Tessaly has error log.\\nDo you export this\\?\",true,\"Tessaly\");");
  ScriptUI::confirm(basic(), "t", "m", false);
  EXPECT_EQ(lastScript(), "confirm(\"m\",false,\"t\");");
  aeString out;
  ScriptUI::fileOpenDialog2(basic(), "Select Pixel Bender file", "pbk or pbg:*.pbk;*.pbg;", out);
  EXPECT_EQ(lastScript(),
            "function main(){var file = File.openDialog(\"Select Pixel Bender file\",\"pbk or pbg:*.pbk;*.pbg;\");"
            "if(file != null){return file.fsName;}else{return \"\";}}main();");
  ScriptUI::folderSelectDialog2(basic(), "Select where export log", out);
  EXPECT_EQ(lastScript(),
            "function main(){var folder = Folder.selectDialog(\"Select where export log\"); "
            "if(folder != null){return folder.fsName;}else{return \"\";}}main();");
  // The exact texts must also parse and run in the engine, not only match.
  for (auto& run : engine().runs()) EXPECT_TRUE(run.succeeded) << run.script << ": " << run.error;
}

TEST_F(ScriptUITest, EscapingTable) {
  const struct {
    std::string in, out;
  } rows[] = {
      {"plain", "plain"},
      {"a\\b", "a\\\\b"},
      {"end\\", "end\\\\"},
      {"\"quoted\"", "\\\"quoted\\\""},
      {"it's", "it\\'s"},
      {"why?", "why\\?"},
      {"a\nb\rc\td\ve\ff\bg", "a\\nb\\rc\\td\\ve\\ff\\bg"},
      {"ring\a!", "ring!"},
      {"\\n", "\\\\n"},
      {"line\xE2\x80\xA8sep\xE2\x80\xA9par", "line\\u2028sep\\u2029par"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {std::string("cut\0here", 8), "cut"},
      {"\x01\x7F", "\x01\x7F"},
  };
  for (auto& r : rows) {
    // The input is built with an explicit size so the NUL inside the cut row reaches the function.
    aeString got = ScriptUI::escapeSquenceToString(aeString(r.in.data(), r.in.size()));
    EXPECT_EQ(std::string(got.data(), got.size()), r.out) << r.in;
  }
}

// Texts that would end a literal, break a line, or smuggle code if they went in raw.
const std::vector<std::string>& payloads() {
  // Built once and shared by both payload tests. ?\? is a question mark followed by another,
  // written so that no trigraph forms in the source; the empty text is the last entry.
  static const std::vector<std::string> p = {
      "plain",
      "\"); alert(\"pwned",
      "\", true); alert(\"pwned\"); (\"",
      "back\\slash\\",
      "\\",
      "\\\"",
      "line\nfeed\r\ncrlf\r",
      "what?\? ?\?= ?\?/",
      "it's '; alert('pwned'); '",
      "bell\a rings",
      "tab\tvt\vff\fbs\b",
      "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
      "ls\xE2\x80\xA8ps\xE2\x80\xA9" "end",
      "</script><!--",
      "",
  };
  return p;
}

// Escaping removes the bell, so the value the engine sees is the payload minus every \a.
std::string withoutBell(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\a'), s.end());
  return s;
}

// Each payload goes into every text argument of every dialog in turn, with the other argument
// fixed to "other". A slot passes only if exactly one script ran, it succeeded, and it made
// exactly one call with the payload back as a plain string. Types hold one letter per argument, s
// for string and b for boolean, so a payload that turned a string into something else or added an
// argument is caught.
TEST_F(ScriptUITest, InjectionTableThroughTheScriptEngine) {
  typedef tsyhost::ScriptEngine::Call Call;
  for (const std::string& p : payloads()) {
    // t, want and other are declared before slots because the lambdas capture them by reference
    // and run later, in the inner loop.
    const char* t = p.c_str();
    const std::string want = withoutBell(p);
    const std::string other = "other";
    const struct {
      std::function<void()> run;
      Call expected;
    } slots[] = {
        {[&] { ScriptUI::alert(basic(), t, "other", true); }, Call{"alert", {want, other, "true"}, "ssb"}},
        {[&] { ScriptUI::alert(basic(), "other", t, false); }, Call{"alert", {other, want, "false"}, "ssb"}},
        {[&] { ScriptUI::confirm(basic(), "other", t, true); }, Call{"confirm", {want, "true", other}, "sbs"}},
        {[&] { ScriptUI::confirm(basic(), t, "other", false); }, Call{"confirm", {other, "false", want}, "sbs"}},
        {[&] {
           aeString out;
           ScriptUI::fileOpenDialog2(basic(), t, "other", out);
         },
         Call{"File.openDialog", {want, other}, "ss"}},
        {[&] {
           aeString out;
           ScriptUI::fileOpenDialog2(basic(), "other", t, out);
         },
         Call{"File.openDialog", {other, want}, "ss"}},
        {[&] {
           aeString out;
           ScriptUI::folderSelectDialog2(basic(), t, out);
         },
         Call{"Folder.selectDialog", {want}, "s"}},
    };
    for (size_t i = 0; i < std::size(slots); ++i) {
      // Clearing makes runs()[0] and calls()[0] belong to this slot alone.
      engine().clear();
      slots[i].run();
      ASSERT_EQ(engine().runs().size(), 1u);
      EXPECT_TRUE(engine().runs()[0].succeeded) << "slot " << i << ": " << engine().runs()[0].error << "\n"
                                                << engine().runs()[0].script;
      // A quote that ended the literal early would show here as a second call, such as the
      // injected alert.
      ASSERT_EQ(engine().calls().size(), 1u) << "slot " << i << " payload " << p;
      const Call& c = engine().calls()[0];
      EXPECT_EQ(c.function, slots[i].expected.function);
      EXPECT_EQ(c.args, slots[i].expected.args) << "slot " << i;
      EXPECT_EQ(c.types, slots[i].expected.types) << "slot " << i;
    }
  }
}

// Each answer is queued just before its dialog and must come back byte for byte through fsName.
// The empty payload is skipped because an empty string is what the scripts return for a cancelled
// dialog.
TEST_F(ScriptUITest, ChosenPathsComeBackUnchanged) {
  for (const std::string& p : payloads()) {
    if (p.empty()) continue;
    engine().openDialogAnswers.push_back(p);
    aeString out;
    EXPECT_TRUE(ScriptUI::fileOpenDialog2(basic(), "Select Pixel Bender file", "pbk or pbg:*.pbk;*.pbg;", out));
    EXPECT_EQ(std::string(out.data(), out.size()), p);
    engine().selectDialogAnswers.push_back(p);
    EXPECT_TRUE(ScriptUI::folderSelectDialog2(basic(), "Select where export log", out));
    EXPECT_EQ(std::string(out.data(), out.size()), p);
  }
}

TEST_F(ScriptUITest, AnswersAndCancels) {
  // Answers are taken in order; once the queue is empty, confirm reads as false, as the third call
  // shows.
  engine().confirmAnswers = {true, false};
  EXPECT_TRUE(ScriptUI::confirm(basic(), "t", "m", true));
  EXPECT_FALSE(ScriptUI::confirm(basic(), "t", "m", true));
  EXPECT_FALSE(ScriptUI::confirm(basic(), "t", "m", true)) << "no answer set: the user said no";

  // Starting from stale text shows that a cancel overwrites the output with an empty string.
  aeString out = "stale";
  EXPECT_FALSE(ScriptUI::fileOpenDialog2(basic(), "p", "f", out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(ScriptUI::folderSelectDialog2(basic(), "p", out));
  EXPECT_EQ(out, "");
  // The literal text null counts as no choice, yet it is still copied into out.
  engine().selectDialogAnswers.push_back(std::string("null"));
  EXPECT_FALSE(ScriptUI::folderSelectDialog2(basic(), "p", out));
  EXPECT_EQ(out, "null");
}

// The buffer forms copy at most size bytes, write a terminator after them and return the count
// copied, so buf needs size plus one bytes. For example, "/abc/de.pb" with size 4 gives "/abc" and
// 4, while null or no answer gives 0 and an empty string.
TEST_F(ScriptUITest, BufferFormsCopyAtMostSizeBytes) {
  char buf[5];
  engine().openDialogAnswers.push_back(std::string("/abc/de.pb"));
  EXPECT_EQ(ScriptUI::fileOpenDialog(basic(), "p", "f", 4, buf), 4u);
  EXPECT_STREQ(buf, "/abc");
  engine().openDialogAnswers.push_back(std::string("null"));
  EXPECT_EQ(ScriptUI::fileOpenDialog(basic(), "p", "f", 4, buf), 0u);
  EXPECT_STREQ(buf, "");
  engine().selectDialogAnswers.push_back(std::string("/x"));
  EXPECT_EQ(ScriptUI::folderSelectDialog(basic(), "p", 4, buf), 2u);
  EXPECT_STREQ(buf, "/x");
  EXPECT_EQ(ScriptUI::folderSelectDialog(basic(), "p", 4, buf), 0u) << "cancelled";
  EXPECT_STREQ(buf, "");
}

// A host may hand back a result handle together with a failure code: the result must not be read, only freed.
A_Err (*realExecuteScript)(AEGP_PluginID, const A_char*, const A_Boolean, AEGP_MemHandle*, AEGP_MemHandle*);
// Passes the call on so the engine runs the script and fills result and error, then reports
// failure. realExecuteScript must be set before the suite is swapped in.
A_Err failingAfterTheResult(AEGP_PluginID id, const A_char* script, const A_Boolean platform, AEGP_MemHandle* result,
                            AEGP_MemHandle* error) {
  realExecuteScript(id, script, platform, result, error);
  return A_Err_GENERIC;
}

// The copied utility suite has only ExecuteScript replaced and is registered in place of the
// original, so every dialog gets an answer together with an error code. Each dialog must give its
// empty or false result, and the run count shows that all four scripts still ran.
TEST_F(ScriptUITest, AFailedScriptCallGivesTheEmptyResult) {
  AEGP_UtilitySuite11 failing =
      host.suites().copyOf<AEGP_UtilitySuite11>(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion11);
  realExecuteScript = failing.AEGP_ExecuteScript;
  failing.AEGP_ExecuteScript = failingAfterTheResult;
  host.suites().add(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion11, &failing);

  engine().confirmAnswers = {true};
  EXPECT_FALSE(ScriptUI::confirm(basic(), "t", "m", false));
  engine().openDialogAnswers.push_back(std::string("/chosen.pbk"));
  aeString out = "stale";
  EXPECT_FALSE(ScriptUI::fileOpenDialog2(basic(), "p", "f", out));
  EXPECT_EQ(out, "");
  engine().selectDialogAnswers.push_back(std::string("/folder"));
  EXPECT_FALSE(ScriptUI::folderSelectDialog2(basic(), "p", out));
  EXPECT_EQ(out, "");
  char buffer[16];
  engine().openDialogAnswers.push_back(std::string("/chosen.pbk"));
  EXPECT_EQ(ScriptUI::fileOpenDialog(basic(), "p", "f", 15, buffer), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(engine().runs().size(), 4u) << "every script ran";
}

TEST_F(ScriptUITest, HostFailuresReadAsNothingChosen) {
  // With terminateTexts off, the engine's result handle carries no trailing NUL, so the text must
  // be read by the handle's size.
  engine().terminateTexts = false;
  engine().openDialogAnswers.push_back(std::string("/exact/size"));
  aeString out;
  EXPECT_TRUE(ScriptUI::fileOpenDialog2(basic(), "p", "f", out));
  EXPECT_EQ(out, "/exact/size") << "read to the handle's end, not past it";
  // Once version 11 of the utility suite is withheld, confirm and the open dialog give false and
  // alert does nothing; the single run counted is the one made before.
  host.suites().withhold(kAEGPUtilitySuite, 11);
  engine().confirmAnswers = {true};
  EXPECT_FALSE(ScriptUI::confirm(basic(), "t", "m", false));
  EXPECT_FALSE(ScriptUI::fileOpenDialog2(basic(), "p", "f", out));
  ScriptUI::alert(basic(), "m", "t", false);
  EXPECT_TRUE(engine().runs().size() == 1u);
}

}  // namespace
