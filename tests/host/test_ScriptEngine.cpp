// The simulated host's script engine on its own: stand-ins, answers, results and failures.
#include <gtest/gtest.h>

#include "ScriptEngine.h"

namespace {

// Gathers the error code, result text and error text of one script run.
struct Ran {
  A_Err code;
  std::string result, error;
};

Ran run(tsyhost::ScriptEngine& e, const std::string& script) {
  Ran r;
  r.code = e.run(script, r.result, r.error);
  return r;
}

// The result is the completion value of the last statement, turned into text. alert's value is
// undefined, and Folder of a path gives that path back as its fsName.
TEST(ScriptEngine, CompletionValueIsTheResult) {
  tsyhost::ScriptEngine e;
  const struct {
    const char* script;
    const char* result;
  } rows[] = {{"1+1;", "2"}, {"'a'+'b';", "ab"}, {"var x = 3; x * 2;", "6"}, {"alert('x');", "undefined"},
              {"function main(){return 'm';}main();", "m"}, {"Folder.userData.fsName;", "/tmp/tsy-userdata"},
              {"Folder(Folder.userData.fsName+\"/NORVANE\").fsName;", "/tmp/tsy-userdata/NORVANE"}};
  for (auto& r : rows) {
    Ran got = run(e, r.script);
    EXPECT_EQ(got.code, A_Err_NONE) << r.script << ": " << got.error;
    EXPECT_EQ(got.result, r.result) << r.script;
  }
  EXPECT_EQ(e.ledgerReport(), "");
}

TEST(ScriptEngine, StandInsRecordTheirArgumentsAndGiveTheSetAnswers) {
  tsyhost::ScriptEngine e;
  e.confirmAnswers = {true};
  e.openDialogAnswers = {std::string("/k/a.pbk"), std::nullopt};
  e.selectDialogAnswers = {std::string("/out")};
  EXPECT_EQ(run(e, "confirm('q', true, 't');").result, "true");
  EXPECT_EQ(run(e, "confirm('q');").result, "false");
  EXPECT_EQ(run(e, "File.openDialog('p', 'f').fsName;").result, "/k/a.pbk");
  EXPECT_EQ(run(e, "File.openDialog('p', 'f');").result, "null");
  EXPECT_EQ(run(e, "Folder.selectDialog('p').fsName;").result, "/out");
  ASSERT_EQ(e.calls().size(), 5u);
  EXPECT_EQ(e.calls()[0].function, "confirm");
  EXPECT_EQ(e.calls()[0].args, (std::vector<std::string>{"q", "true", "t"}));
  // types holds one letter per argument, here string, boolean, string.
  EXPECT_EQ(e.calls()[0].types, "sbs");
  EXPECT_EQ(e.calls()[2].function, "File.openDialog");
  EXPECT_EQ(e.calls()[4].function, "Folder.selectDialog");
}

TEST(ScriptEngine, CharactersBeyondSixteenBitsArriveAsUtf8) {
  tsyhost::ScriptEngine e;
  run(e, "alert('\\uD83D\\uDE00', '\xF0\x9F\x98\x80');");
  ASSERT_EQ(e.calls().size(), 1u);
  EXPECT_EQ(e.calls()[0].args[0], "\xF0\x9F\x98\x80");
  EXPECT_EQ(e.calls()[0].args[1], "\xF0\x9F\x98\x80");
}

// A script that runs and throws returns A_Err_GENERIC with the error text. A syntax error also
// fails, but stays in the ledger until acknowledgeFailures clears it.
TEST(ScriptEngine, FailuresAreErrorsAndSyntaxErrorsStayInTheLedger) {
  tsyhost::ScriptEngine e;
  Ran thrown = run(e, "throw new Error('no');");
  EXPECT_EQ(thrown.code, A_Err_GENERIC);
  EXPECT_EQ(thrown.error, "Error: no");
  EXPECT_EQ(e.ledgerReport(), "") << "a script that runs and throws is the script's business";
  Ran bad = run(e, "alert(\"open");
  EXPECT_EQ(bad.code, A_Err_GENERIC);
  EXPECT_NE(bad.error.find("SyntaxError"), std::string::npos);
  EXPECT_NE(e.ledgerReport(), "");
  e.acknowledgeFailures();
  EXPECT_EQ(e.ledgerReport(), "");
  EXPECT_TRUE(e.calls().empty());
}

}  // namespace
