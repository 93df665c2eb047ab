/*
 * Feeds small text scripts to `omnibus run --script` on the UI demo scene and checks how they end.
 * A script that plays through exits with 0, a step that fails while running exits with 1, and a
 * script that cannot be parsed exits with 2. Failures are matched by message, many with file name
 * and line number, so the wording is part of what is tested. Script and preferences store both
 * live in the fixture's temporary folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testing_support::ProgramOutcome;
using testing_support::RunOmnibus;

class UIScriptTest : public ::testing::Test {
 protected:
  // Runs `omnibus run` on the UI demo scene with this script.
  ProgramOutcome RunScript(const std::string& text, const std::string& scene = "UIDemo") {
    // The fixed name matters: the expected messages begin with script.txt and a line number. A
    // second call in the same test overwrites the file.
    const auto file = dir / "script.txt";
    std::ofstream(file) << text;
    return RunOmnibus({"run", "--headless", "--scene", scene, "--script", file.string(), "--prefs", Prefs(), "--seed", "1"});
  }
  // One store for the whole test, so a value set with `omnibus prefs` beforehand is there when the
  // script asks for it.
  std::string Prefs() const { return (dir / "prefs.db").string(); }
  testing_support::TempDir dir;
};

TEST_F(UIScriptTest, TapsTypesAndExpectsWhatThePlayerSees) {
  ASSERT_EQ(RunOmnibus({"prefs", "--prefs", Prefs(), "set", "Laps", "int", "3"}).code, 0);
  // A target may be an object path, such as Canvas/Controls/Name, or a text on screen, such as
  // Play. Arguments with spaces need quotes. The typed name is checked twice, as visible text and
  // as the field's value.
  const ProgramOutcome outcome = RunScript(
      "# the demo's own texts, then a name typed into its field\n"
      "expect scene UIDemo\n"
      "expect text \"Pos 1/6\"\n"
      "expect text km/h\n"
      "tap Canvas/Controls/Name\n"
      "type \"Ann Example\"\n"
      "key Return\n"
      "expect text \"Ann Example\"\n"
      "expect value Canvas/Controls/Name \"Ann Example\"\n"
      "tap Play\n"
      "wait 0.5\n"
      "expect pref Laps 3\n");
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("steps done"), std::string::npos) << outcome.out;
}

TEST_F(UIScriptTest, AFailedStepStopsTheRunNamingTheLineAndWhatWasThere) {
  // Stored as an int so that the failing `expect pref Laps 4` has both a type and a value to
  // report.
  ASSERT_EQ(RunOmnibus({"prefs", "--prefs", Prefs(), "set", "Laps", "int", "3"}).code, 0);
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"wait 0.1\nexpect text \"Pos 2/6\"\n", "script.txt:2: expect text \"Pos 2/6\": not on screen in scene 'UIDemo'; on screen:"},
      {"expect scene MainMenu\n", "script.txt:1: expect scene MainMenu: the scene is 'UIDemo'"},
      {"expect pref Laps 4\n", "script.txt:1: expect pref Laps 4: found int \"3\""},
      {"expect pref Nothing 4\n", "the store has no key 'Nothing'"},
      {"tap \"Start the race\"\n", "script.txt:1: tap \"Start the race\": no object path or text \"Start the race\""},
      {"tap \"Omnibus UI toolkit\"\n", "'Canvas/Title' takes no taps"},
      {"tap \"Canvas/Hidden panel/Never shown\"\n", "'Canvas/Hidden panel/Never shown' is not on screen"},
      {"type Ann\n", "no text field is being edited"},
      {"expect value Canvas/Controls/Name Bob\n", "expect value Canvas/Controls/Name Bob: found \"\""},
      {"expect value Canvas/Title 3\n", "'Canvas/Title' is no slider"},
  };
  for (const Case& c : cases) {
    const ProgramOutcome outcome = RunScript(c.script);
    EXPECT_EQ(outcome.code, 1) << c.script << outcome.err;
    // Only a part of the error text has to match, so some cases leave out the file and line and
    // others stop before the list of what was on screen.
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.script << "\n" << outcome.err;
  }
}

TEST_F(UIScriptTest, AMalformedScriptIsABadUsageBeforeAnythingRuns) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"jump 3\n", "script.txt:1: unknown step 'jump'"},
      {"wait\n", "script.txt:1: wait takes SECONDS"},
      {"wait soon\n", "SECONDS must be a number"},
      {"key Esc\n", "no key named 'Esc'"},
      {"autopilot maybe\n", "autopilot takes on or off"},
      {"\n# fine\nexpect text \"open\n", "script.txt:3: a quote is not closed"},
      {"drag Canvas/Controls/Volume 10\n", "drag takes TARGET DX DY"},
      {"shot here.png\n", "shot works only in omnibus screenshot"},
  };
  for (const Case& c : cases) {
    const ProgramOutcome outcome = RunScript(c.script);
    EXPECT_EQ(outcome.code, 2) << c.script;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.script << "\n" << outcome.err;
  }
  const ProgramOutcome missing =
      RunOmnibus({"run", "--headless", "--scene", "UIDemo", "--script", (dir / "none.txt").string(), "--prefs", Prefs()});
  // A script file that cannot be read exits with 1, unlike one that is read but malformed.
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos) << missing.err;
}

}  // namespace
