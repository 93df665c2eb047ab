/*
 * Checks that a LogCapture records exact texts with their levels while it is alive, and that
 * console settings affect only what is printed. Captures may nest, and a line logged inside the
 * inner one reaches the outer one too.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(LogCaptureTest, RecordsExactTextsWithLevelsWhileAlive) {
  Log::SetConsoleEnabled(false);
  Log::Info("before");
  LogCapture outer;
  {
    LogCapture inner;
    Log::Warning("Add a DataLoader component to your scene to load race preferences!");
    Log::Error("Please add a player vehicle!");
    EXPECT_EQ(inner.Lines().size(), 2u);
  }
  Log::Info("after");
  EXPECT_EQ(outer.Count(LogLevel::Warning, "Add a DataLoader component to your scene to load race preferences!"), 1);
  // The text was logged as an Error, so counting it under Info gives 0, while the count without a
  // level finds it.
  EXPECT_EQ(outer.Count(LogLevel::Info, "Please add a player vehicle!"), 0);
  EXPECT_EQ(outer.Count("Please add a player vehicle!"), 1);
  EXPECT_FALSE(outer.Contains("before"));
  EXPECT_TRUE(outer.Contains("after"));
  EXPECT_EQ(outer.StartingWith("Please"), std::vector<std::string>{"Please add a player vehicle!"});
}

// The console hides the system's own lines below its level, a player's notice never, and a
// capture (what tests read) sees every line whatever the console shows.
TEST(LogConsoleTest, FiltersOnlyTheConsole) {
  Log::SetConsoleEnabled(true);
  Log::SetConsoleLevel(LogLevel::Error);
  LogCapture log;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Log::Info("Race type: Circuit");
  Log::Warning("Add a DataLoader component to your scene to load race preferences!");
  Log::Notice("No audio device: the game runs without sound");
  Log::Error("Please add a player vehicle!");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // The level is shared by the whole process, so it is put back before the checks and later tests
  // do not inherit the Error filter.
  Log::SetConsoleLevel(LogLevel::Info);
  // The Notice passes the Error filter and goes to stdout bare; the Error goes to stderr with a
  // prefix.
  EXPECT_EQ(out, "No audio device: the game runs without sound\n");
  EXPECT_EQ(err, "error: Please add a player vehicle!\n");
  EXPECT_EQ(log.Lines().size(), 4u);
  EXPECT_EQ(log.Count(LogLevel::Info, "Race type: Circuit"), 1);
  EXPECT_EQ(log.Count(LogLevel::Notice, "No audio device: the game runs without sound"), 1);
}

}  // namespace
}  // namespace engine
