/*
 * Checks the event log that `omnibus run --events` writes. Two runs with one seed must give
 * identical lines, and the kinds of event must come in a fixed order; a log that cannot be written
 * must fail the run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

// A file that cannot be opened gives an empty list, not an error.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RunEventsTest, TheTestTrackCountsDownToTheStartAndTheSameSeedWritesTheSameLog) {
  testing_support::TempDir dir;
  std::vector<std::vector<std::string>> runs;
  for (const char* name : {"a.jsonl", "b.jsonl"}) {
    const auto outcome = testing_support::RunOmnibus({"run", "--headless", "--scene", "TestTrack", "--seconds", "13",
                                                      "--seed", "5", "--prefs", (dir / "prefs.db").string(),
                                                      "--events", (dir / name).string()});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    runs.push_back(Lines(dir / name));
  }
  // Whole lines are compared, so times and field values must match as well as the kinds. Two empty
  // logs would also be equal; the list of kinds below rules that out.
  EXPECT_EQ(runs[0], runs[1]);
  std::vector<std::string> kinds;
  for (const std::string& line : runs[0]) kinds.push_back(nlohmann::json::parse(line)["event"]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"state", "countdown", "countdown", "countdown", "countdown", "raceStart",
                                             "countdown"}));
}

TEST(RunEventsTest, AnUnwritableEventFileFailsTheRun) {
  testing_support::TempDir dir;
  // The parent folders do not exist, so the log cannot be created. The arguments themselves are
  // well formed, hence exit code 1 and not 2.
  const auto outcome = testing_support::RunOmnibus({"run", "--headless", "--scene", "TestTrack", "--frames", "1",
                                                    "--events", (dir / "no" / "such" / "file").string()});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find("cannot write the event log"), std::string::npos);
}

}  // namespace
