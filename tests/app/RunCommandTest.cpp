/*
 * Runs `omnibus run` headless and checks what a user or script can observe: the printed starting
 * grid, the error text, the exit code and the preferences file left behind. The fixture's Run puts
 * the subcommand and a store in the temporary folder in front of a test's own options, so a test
 * can prepare or damage that store first and then start the program on it. Bad usage is expected
 * to exit with 2, and a level that fails to load with 1.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testing_support::ProgramOutcome;
using testing_support::RunOmnibus;

// Keeps only the lines that begin with "Grid ", in printed order, so two runs can be compared
// whatever else they print.
std::vector<std::string> GridLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("Grid ")) lines.push_back(line);
  }
  return lines;
}

class RunCommandTest : public ::testing::Test {
 protected:
  // Takes the arguments by value so it can insert in front of them. Calls within one test share
  // the same prefs.db, so what one run stores the next can read.
  ProgramOutcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"run", "--prefs", (dir / "prefs.db").string()});
    return RunOmnibus(args);
  }
  testing_support::TempDir dir;
};

TEST_F(RunCommandTest, TheTestTrackSpawnsANamedGridAndTheSeedFixesIt) {
  // The name has to be in the store before the first run, since the grid is expected to show it.
  ASSERT_EQ(RunOmnibus({"prefs", "--prefs", (dir / "prefs.db").string(), "set", "uname", "string", "Ada"}).code, 0);
  const ProgramOutcome first = Run({"--headless", "--scene", "TestTrack", "--seconds", "1", "--seed", "7"});
  ASSERT_EQ(first.code, 0) << first.err;
  const auto grid = GridLines(first.out);
  ASSERT_EQ(grid.size(), 4u) << first.out;
  int players = 0;
  for (const std::string& line : grid) {
    EXPECT_NE(line.find(" ("), std::string::npos) << "each racer shows its vehicle: " << line;
    // The colon and the opening bracket pin the match to the whole name, so a longer name that
    // merely contains Ada does not count.
    players += line.find(": Ada (") != std::string::npos;
  }
  EXPECT_EQ(players, 1) << "the stored profile name is the player's";

  // Ten frames here against one second before: the grid must depend on the seed, not on how long
  // the run lasts.
  const ProgramOutcome again = Run({"--headless", "--scene", "TestTrack", "--frames", "10", "--seed", "7"});
  EXPECT_EQ(GridLines(again.out), grid) << "same seed, same grid";

  bool anyDiffers = false;
  // Several seeds are tried because a single other seed could happen to give the same grid; one
  // difference among the four is enough.
  for (const char* seed : {"1", "2", "3", "4"}) {
    anyDiffers |= GridLines(Run({"--headless", "--scene", "TestTrack", "--frames", "1", "--seed", seed}).out) != grid;
  }
  EXPECT_TRUE(anyDiffers) << "the seed is what picks the grid";
}

TEST_F(RunCommandTest, ABrokenLevelFileExitsOneNamingFileObjectAndField) {
  std::filesystem::create_directories(dir / "assets/scenes");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program reads it.
  std::ofstream(dir / "assets/scenes/Broken.json")
      << R"({"objects": [{"name": "Track", "children": [{"name": "Manager", "components": [{"type": "RaceManager", "totalLpas": 3}]}]}]})";
  const ProgramOutcome outcome =
      Run({"--headless", "--scene", "Broken", "--assets", (dir / "assets").string(), "--seconds", "1"});
  EXPECT_EQ(outcome.code, 1);
  // The whole error text is compared, so an extra warning would fail this too. The object is named
  // by its path from the root, parent first.
  EXPECT_EQ(outcome.err, "omnibus run: Broken.json: object 'Track/Manager': field 'totalLpas': unknown field of RaceManager\n");
}

TEST_F(RunCommandTest, ACorruptPreferencesStoreIsSetAsideAndTheRunGoesOn) {
  std::ofstream(dir / "prefs.db") << "this is not a preferences store, just some words";
  const ProgramOutcome outcome = Run({"--headless", "--scene", "TestTrack", "--frames", "1", "--seed", "1"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(GridLines(outcome.out).size(), 4u);
  int warnings = 0;
  // Moving one character past each match keeps find from returning the same warning again.
  for (size_t at = 0; (at = outcome.err.find("warning: ", at)) != std::string::npos; ++at) ++warnings;
  EXPECT_EQ(warnings, 1) << outcome.err;
  int setAside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // The suffix after the prefix is left open; only the number of files set aside is fixed, at
    // one.
    setAside += entry.path().filename().string().starts_with("prefs.db.corrupt-");
  }
  EXPECT_EQ(setAside, 1);
}

TEST_F(RunCommandTest, BadUsageExitsTwoWithAUsageLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--headless"},                                     // no scene
      {"--headless", "--scene", "TestTrack", "--seconds", "-1"},
      {"--headless", "--scene", "TestTrack", "--seconds", "ten"},
      {"--headless", "--scene", "TestTrack", "--seconds", "0x10"},
      {"--headless", "--scene", "TestTrack", "--seconds", " 1"},
      {"--headless", "--scene", "TestTrack", "--seconds", "inf"},
      {"--headless", "--scene", "TestTrack", "--seconds", "nan"},
      {"--headless", "--scene", "TestTrack", "--seed", "x"},
      {"--headless", "--scene", "TestTrack", "--frames", "5", "--seconds", "1"},
      {"--headless", "--scene", "TestTrack", "--frame-time", "0"},
      {"--headless", "--scene", "TestTrack", "--bogus"},
      {"--headless", "--scene"},
  };
  for (const auto& args : cases) {
    const ProgramOutcome outcome = Run(args);
    // The failure text shows only the last argument, which is the offending value or option in
    // most of the cases.
    EXPECT_EQ(outcome.code, 2) << args.back();
    EXPECT_NE(outcome.err.find("usage: omnibus run"), std::string::npos) << outcome.err;
  }
  const ProgramOutcome help = RunOmnibus({"run", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: omnibus run"), std::string::npos);
  // An unknown subcommand counts as bad usage, while help at the top level succeeds.
  EXPECT_EQ(RunOmnibus({"launch"}).code, 2);
  EXPECT_EQ(RunOmnibus({"--help"}).code, 0);
}

}  // namespace
