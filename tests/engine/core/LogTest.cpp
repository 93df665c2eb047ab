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
  EXPECT_EQ(outer.Count(LogLevel::Info, "Please add a player vehicle!"), 0);
  EXPECT_EQ(outer.Count("Please add a player vehicle!"), 1);
  EXPECT_FALSE(outer.Contains("before"));
  EXPECT_TRUE(outer.Contains("after"));
  EXPECT_EQ(outer.StartingWith("Please"), std::vector<std::string>{"Please add a player vehicle!"});
}

}  // namespace
}  // namespace engine
