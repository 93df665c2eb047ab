// What a hostile file or flag can do to the commands: each case exits 1 with one message that
// names what is wrong, or 2 for bad usage, and never crashes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ReadOnlyFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramOutcome;
using testing_support::RunOmnibus;

// Gives each test its own copy of the assets and its own preferences path in a temporary folder,
// so a test can damage files freely and run the real program on them.
class BrokenInputTest : public ::testing::Test {
 protected:
  BrokenInputTest() { fs::copy(OMNIBUS_TEST_ASSETS, assets, fs::copy_options::recursive); }

  void Write(const std::string& relative, const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the program starts; binary mode keeps line ends as given.
    std::ofstream(assets / relative, std::ios::binary) << text;
  }
  // A whole file with one piece of it replaced.
  void Replace(const std::string& relative, const std::string& from, const std::string& to) const {
    std::ifstream in(assets / relative, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(from);
    // Guards against a case that changes nothing. The assertion leaves this method only, so the
    // caller still carries on after the failure. Just the first match is replaced.
    ASSERT_NE(at, std::string::npos) << from;
    Write(relative, text.replace(at, from.size(), to));
  }
  ProgramOutcome Run(std::vector<std::string> args) const {
    // The options go in after the command word, so args must hold at least that word.
    args.insert(args.begin() + 1, {"--assets", assets.string(), "--prefs", (dir / "prefs.db").string()});
    return RunOmnibus(args);
  }

  // Must stay above assets, whose initialiser uses it.
  testing_support::TempDir dir;
  fs::path assets = dir / "assets";
};

// Counts line ends, so a message without its final newline gives 0.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(BrokenInputTest, ABrokenProjectFileExitsOneWithOneMessage) {
  Write("project.json", R"({"layers": 5})");
  const ProgramOutcome run = Run({"run", "--headless", "--scene", "TestTrack", "--frames", "1"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "omnibus: project.json: field 'layers': expected a list of at most 32 layer names\n");
  // 1e999 is too large for a double. Column 18 is where the number starts, counted from 1.
  Write("project.json", R"({"buildScenes": [1e999]})");
  const ProgramOutcome race = Run({"race", "--laps", "1"});
  EXPECT_EQ(race.code, 1);
  EXPECT_EQ(race.err, "omnibus: project.json: a number out of range at line 1, column 18\n");
}

TEST_F(BrokenInputTest, AMissingAssetsFolderIsNamed) {
  // Bypasses Run, which would add a working --assets of its own.
  const ProgramOutcome outcome = RunOmnibus({"race", "--assets", (dir / "nowhere").string()});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err, "omnibus: no assets folder at '" + (dir / "nowhere").string() + "'\n");
}

// A template's values are checked when it loads: the race stops before it starts, with the
// template's own message and nothing else.
TEST_F(BrokenInputTest, ABrokenBusTemplateStopsTheRaceWithItsOwnMessage) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* expected;  // the message after "omnibus race: "
  };
  // The replacements keep the JSON well formed, so it is the value check that fails: the old size
  // list moves to "center" and the old mass to "drag". 2147483647 fits an int but not 1..32, and
  // 1e39 is past the largest float, about 3.4e38. The row with a null message is matched by its
  // ending alone. In the Coach row the scene's object and field come first, with the template's
  // own message inside.
  const Case cases[] = {
      {"resources/PlayerVehicles/CityBus.json", R"("mass": 11000)", R"("mass": "heavy")",
       "resources/PlayerVehicles/CityBus.json: object 'CityBus': field 'mass': expected a number, found \"heavy\""},
      {"resources/PlayerVehicles/CityBus.json", R"("numberOfGears": 6)", R"("numberOfGears": 2147483647)",
       "resources/PlayerVehicles/CityBus.json: object 'CityBus': field 'numberOfGears': value 2147483647 is outside 1..32"},
      {"resources/PlayerVehicles/CityBus.json", R"("size": [)", R"("size": [1e30, 1e30, 1e30], "center": [)",
       nullptr},
      {"resources/Opponents/Coach.json", R"("mass": )", R"("mass": 1e39, "drag": )",
       "GamePlay 1.json: object 'RaceManager': field 'opponentCars[1]': resources/Opponents/Coach.json: object 'Coach': "
       "field 'mass': value 1e+39 is beyond the range of a float"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    // The previous row's damage has to go first, and copying onto existing files without an
    // overwrite option would fail.
    fs::remove_all(assets);
    fs::copy(OMNIBUS_TEST_ASSETS, assets, fs::copy_options::recursive);
    Replace(c.file, c.from, c.to);
    const ProgramOutcome outcome = Run({"race", "--laps", "1", "--seed", "1"});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(Lines(outcome.err), 1) << outcome.err;
    if (c.expected) {
      EXPECT_EQ(outcome.err, std::string("omnibus race: ") + c.expected + "\n");
    } else {
      EXPECT_TRUE(std::regex_search(outcome.err, std::regex("field 'size': value 1e\\+30 is outside 0\\.\\.10000\n$")))
          << outcome.err;
    }
  }
}

// A read-only store cannot take the race's settings: the race asked for is raced in a copy,
// and the results say what ran.
TEST_F(BrokenInputTest, AReadOnlyStoreRacesWhatWasAskedInACopy) {
  const std::string store = (dir / "prefs.db").string();
  // Stores a type other than the one raced below, so that a change to the store would show at the
  // end.
  ASSERT_EQ(RunOmnibus({"prefs", "--prefs", store, "set", "RaceType", "string", "Drift"}).code, 0);
  testing_support::ReadOnlyFile readOnly(store);
  if (!readOnly.Done()) GTEST_SKIP() << "cannot make a file read-only here";
  const std::string json = (dir / "results.json").string();
  const ProgramOutcome outcome =
      Run({"race", "--type", "LapKnockout", "--opponents", "0", "--seed", "3", "--json", json});
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "omnibus: the preferences store '" + store +
                             "' is read-only: this run uses a copy, and keeps nothing\n");
  EXPECT_NE(outcome.out.find("A LapKnockout race needs an opponent: racing one.\n"), std::string::npos);
  const auto results = nlohmann::json::parse(std::ifstream(json));
  EXPECT_EQ(results["raceType"], "LapKnockout");
  // The player and the one opponent this race type insists on, though 0 were asked for.
  EXPECT_EQ(results["racers"].size(), 2u);
  EXPECT_EQ(RunOmnibus({"prefs", "--prefs", store, "get", "RaceType"}).out, "Drift\n") << "the store is as it was";
}

TEST_F(BrokenInputTest, AnUnwritableOutputFailsBeforeTheRace) {
  for (const char* option : {"--json", "--events"}) {
    // The parent folder does not exist, so the file cannot be created.
    const std::string file = (dir / "no such folder" / "out").string();
    const ProgramOutcome outcome = Run({"race", option, file});
    EXPECT_EQ(outcome.code, 1) << option;
    EXPECT_EQ(outcome.out, "") << "no race ran";
    EXPECT_NE(outcome.err.find("cannot write"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(file), std::string::npos) << outcome.err;
  }
  const std::string kept = (dir / "kept.json").string();
  std::ofstream(kept) << "earlier results";
  // The unknown vehicle has to be refused before the results file is opened for writing, which
  // would have emptied it.
  ASSERT_EQ(Run({"race", "--json", kept, "--vehicle", "Tractor"}).code, 2);
  std::ifstream in(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier results") << "a race that never ran writes nothing";
}

}  // namespace
