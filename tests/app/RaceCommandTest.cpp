/*
 * Drives `omnibus race` through RunOmnibus and judges it by its exit code, its printed text and
 * the files it writes. Results come back as one JSON document and events as one JSON object per
 * line, both in the fixture's temporary folder. Exit code 0 is asserted before the results are
 * read, so a failed run shows its own error text and not a JSON parse error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testing_support::ProgramOutcome;
using testing_support::RunOmnibus;

class RaceCommandTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
};

TEST_F(RaceCommandTest, AShortRaceEndsWithEveryoneFinishedAndTheSameSeedGivesTheSameRace) {
  const auto json = (dir / "results.json").string();
  const auto events = (dir / "events.jsonl").string();
  // Kept apart from the output options so that the last run of this test can repeat the same race
  // without writing files.
  const std::vector<std::string> args = {"race", "--type", "Circuit", "--laps", "1", "--opponents", "1", "--seed", "11"};
  std::vector<std::string> first = args;
  first.insert(first.end(), {"--json", json, "--events", events});
  const ProgramOutcome outcome = RunOmnibus(first);
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("GO!"), std::string::npos) << "the countdown is printed";
  EXPECT_NE(outcome.out.find("Results"), std::string::npos);

  const auto results = nlohmann::json::parse(std::ifstream(json));
  EXPECT_EQ(results["raceType"], "Circuit");
  EXPECT_EQ(results["seed"], 11);
  ASSERT_EQ(results["racers"].size(), 2u);
  int players = 0;
  // Starts at zero, so the first racer's time must only not be negative; after that a time may
  // equal the one before but not fall below it.
  float previousTime = 0;
  for (const auto& racer : results["racers"]) {
    EXPECT_TRUE(racer["finished"].get<bool>()) << racer.dump();
    EXPECT_EQ(racer["laps"], 2) << "lap counts on to the one after the last";
    EXPECT_GE(racer["totalTime"].get<float>(), previousTime) << "racers in finishing order";
    previousTime = racer["totalTime"].get<float>();
    players += racer["player"].get<bool>();
  }
  EXPECT_EQ(players, 1);
  std::ifstream log(events);
  std::string line;
  // Both racers must log a finish: the comparison in the loop adds 1 for a finish event and 0 for
  // another kind.
  int finishes = 0;
  while (std::getline(log, line)) finishes += nlohmann::json::parse(line)["event"] == "finish";
  EXPECT_EQ(finishes, 2);

  const ProgramOutcome again = RunOmnibus(args);
  // Compared from the word Results onwards, so text printed before it plays no part.
  EXPECT_EQ(again.out.substr(again.out.find("Results")), outcome.out.substr(outcome.out.find("Results")))
      << "same seed, same race";
}

TEST_F(RaceCommandTest, TheHeaderCountsTheLapsRacedAndEachRacerTheLapsItCompleted) {
  // A lap knockout of two racers is one lap, whatever --laps asks for; a fresh store's player
  // has no name of its own yet.
  const auto json = (dir / "results.json").string();
  const ProgramOutcome outcome =
      RunOmnibus({"race", "--type", "LapKnockout", "--laps", "5", "--opponents", "1", "--seed", "3", "--json", json});
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  const auto results = nlohmann::json::parse(std::ifstream(json));
  EXPECT_EQ(results["laps"], 1);
  ASSERT_EQ(results["racers"].size(), 2u);
  const auto& winner = results["racers"][0];
  EXPECT_EQ(winner["rank"], 1);
  EXPECT_TRUE(winner["finished"].get<bool>());
  // The winner's two counters differ by one: a single completed lap leaves the running lap number
  // at 2.
  EXPECT_EQ(winner["lapsCompleted"], 1);
  EXPECT_EQ(winner["laps"], 2);
  EXPECT_TRUE(results["racers"][1]["knockedOut"].get<bool>());
  EXPECT_EQ(results["racers"][1]["rank"], 2);
  for (const auto& racer : results["racers"]) {
    if (racer["player"].get<bool>()) EXPECT_EQ(racer["name"], "No Name");
  }
}

TEST_F(RaceCommandTest, BadValuesExitTwoWithAUsageLine) {
  // Numbers must be plain decimal text: a space on either side, a plus sign or a hex prefix is
  // refused. The vehicle with ../ in it must be refused as a name, not followed as a path.
  const std::vector<std::vector<std::string>> cases = {
      {"--type", "Derby"},      {"--laps", "0"},          {"--laps", "x"},        {"--opponents", "-1"},
      {"--difficulty", "Mean"}, {"--vehicle", "Tractor"}, {"--vehicle", "../Opponents/Coach"},
      {"--seed", "-4"},         {"--wheels", "4"},        {"--laps", " 3"},       {"--laps", "3 "},
      {"--laps", "+3"},         {"--opponents", "0x2"},
  };
  // Taken by value because the subcommand is inserted in front, which puts the option at args[1]
  // and its value at args[2] for the failure text.
  for (std::vector<std::string> args : cases) {
    args.insert(args.begin(), "race");
    const ProgramOutcome outcome = RunOmnibus(args);
    EXPECT_EQ(outcome.code, 2) << args[1] << " " << args[2];
    EXPECT_NE(outcome.err.find("usage: omnibus race"), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(RunOmnibus({"race", "--help"}).code, 0);
}

}  // namespace
