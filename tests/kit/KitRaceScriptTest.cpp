// The kit menu played end to end as a UI script through the real game: a bus bought, painted
// and raced on a kit track, and the way home.

#include <gtest/gtest.h>

#include <string>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testing_support::ProgramOutcome;
using testing_support::RunOmnibus;

class KitRaceScriptTest : public ::testing::Test {
 protected:
  std::string Prefs() const { return (dir / "prefs.db").string(); }
  std::string Stored(const std::string& key) const { return testing_support::StoredValue(Prefs(), key); }
  testing_support::TempDir dir;
};

TEST_F(KitRaceScriptTest, BuyPaintAndRaceABusFromTheKitMenu) {
  const std::string script = std::string(OMNIBUS_TEST_FIXTURES) + "/../scripts/kit-race.txt";
  const ProgramOutcome run = RunOmnibus(
      {"run", "--headless", "--scene", "MainMenu", "--script", script, "--prefs", Prefs(), "--seed", "4"});
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("(School Bus)"), std::string::npos) << "the player races the bus bought\n" << run.out;
  // The race paid its finishing position into the kit currency and kept the lap of this track.
  EXPECT_GT(std::stoi(Stored("Currency")), 85500);
  EXPECT_NE(Stored("BestTimeKit Speedway"), "(absent)");
  EXPECT_EQ(Stored("BestTimeGamePlay 1"), "(absent)");
}

}  // namespace
