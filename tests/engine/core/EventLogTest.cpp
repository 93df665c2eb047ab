/*
 * Checks the event log's line format and where its lines go. A log turns a name and optional
 * fields into one JSON line stamped with scene time, kept in memory or appended to a file. Emit
 * reaches whichever log a ScopedEventLog has made current, and does nothing when there is none.
 */
#include "engine/core/EventLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace {

class EventLogTest : public testing_support::EngineTest {};

TEST_F(EventLogTest, EveryLineStartsWithTheSceneTimeAndTheEventName) {
  SetFrameTime(0.25f);
  engine::EventLog log;
  RunFrames(3);
  // Three frames of 0.25 seconds give exactly 0.75. The caller's own t and event lose to the log's
  // values, and the remaining fields come out sorted by key, not in the order given.
  log.Write("lap", {{"racer", "Ann"}, {"lap", 2}, {"t", 99}, {"event", "spoofed"}});
  log.Write("raceStart");
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], R"({"t":0.75,"event":"lap","lap":2,"racer":"Ann"})");
  EXPECT_EQ(log.Lines()[1], R"({"t":0.75,"event":"raceStart"})");
}

TEST_F(EventLogTest, TimesAreRoundedToTheMillisecond) {
  struct Case {
    double seconds;
    double logged;
  };
  // Half a millisecond rounds up, 0.0005 to 0.001, and infinity becomes 0, since JSON has no way
  // to write it.
  for (const Case c : {Case{1.23449, 1.234}, Case{0.0005, 0.001}, Case{-2.5, -2.5}, Case{1.0 / 0.0, 0}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(engine::EventLog::Seconds(c.seconds), c.logged);
  }
}

TEST_F(EventLogTest, EmitWritesToTheCurrentLogOnlyAndAFileGetsOneLineEach) {
  engine::EventLog::Emit("nobody listens");
  testing_support::TempDir dir;
  {
    engine::EventLog file(dir / "events.jsonl");
    ASSERT_TRUE(file.ok());
    // Declared after the file log, so it is destroyed first and the current log never points at a
    // dead one. Leaving the block also closes the file before it is read back.
    engine::ScopedEventLog current(file);
    engine::EventLog::Emit("info", {{"text", "Final Lap!"}});
    engine::EventLog::Emit("state", {{"state", "Racing"}});
  }
  EXPECT_EQ(engine::EventLog::Current(), nullptr);
  std::ifstream in(dir / "events.jsonl");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{R"({"t":0.0,"event":"info","text":"Final Lap!"})",
                                             R"({"t":0.0,"event":"state","state":"Racing"})"}));
}

TEST_F(EventLogTest, AFileThatCannotBeOpenedIsReported) {
  testing_support::TempDir dir;
  engine::EventLog log(dir / "missing" / "events.jsonl");
  EXPECT_FALSE(log.ok());
  log.Write("ignored");
}

}  // namespace
