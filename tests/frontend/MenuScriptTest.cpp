// The menus played end to end through the command line's UI scripts, as a player would tap.

#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

TEST(MenuScriptTest, ANewPlayersFirstMinutesInTheMenus) {
  testing_support::TempDir dir;
  const std::string script = std::string(OMNIBUS_TEST_FIXTURES) + "/../scripts/menus-first-start.txt";
  const auto outcome = testing_support::RunOmnibus(
      {"run", "--headless", "--script", script, "--prefs", (dir / "prefs.db").string(), "--seed", "1"});
  EXPECT_EQ(outcome.code, 0) << outcome.err << outcome.out;
}

}  // namespace
