#include <cmath>
#include <cstdio>
#include <string>

#include "race/RaceMatrix.h"

namespace {

using race_matrix::RaceType;

// The player's vehicle, driven by the AI in a whole race of every type, seeds 1 to 10, 3 laps,
// 8 racers where the type allows: the motorbike must end every race by the rules, as a bus
// does, and lap about as fast as the City Bus on the same layout. Long: release build.
class MotorbikeMatrixTest : public testing_support::GameTest, public ::testing::WithParamInterface<RaceType> {
 protected:
  struct Laps {
    double sum = 0;
    int count = 0;
    double Mean() const { return count ? sum / count : 0; }
  };

  // The player's best laps, and whether every race ended with the player done by the rules.
  Laps Race(const std::string& vehicle) {
    Laps laps;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(vehicle + " seed " + std::to_string(seed));
      engine::Random::Global().Seed(seed);
      HeadlessRace::Settings settings;
      settings.type = GetParam();
      settings.laps = 3;
      settings.opponents = race_matrix::RacersAllowed(GetParam(), 8) - 1;
      settings.vehicle = vehicle;
      HeadlessRace race(engine(), settings);
      EXPECT_EQ(race.Run(), HeadlessRace::Outcome::Ended) << "still racing after the cap";
      for (const auto& r : race.Results()) {
        if (!r.player) continue;
        EXPECT_EQ(r.vehicle, vehicle == "CityBus" ? "City Bus" : vehicle);
        EXPECT_TRUE(std::isfinite(r.totalTime));
        const bool exempt = GetParam() == RaceType::TimeTrial || (GetParam() == RaceType::Elimination && r.rank == 1);
        EXPECT_TRUE(r.finished || r.knockedOut || exempt) << vehicle << " neither finished nor was knocked out";
        if (r.bestLap > 0) {
          laps.sum += r.bestLap;
          ++laps.count;
        }
      }
    }
    return laps;
  }
};

TEST_P(MotorbikeMatrixTest, TheBikeEndsEveryRaceByTheRulesAndLapsWithinAFifthOfTheCityBus) {
  const Laps bike = Race("Motorbike");
  const Laps bus = Race("CityBus");
  std::printf("%s: best laps, motorbike %.1f s (%d laps), City Bus %.1f s (%d laps)\n",
              HeadlessRace::NameOf(GetParam()).c_str(), bike.Mean(), bike.count, bus.Mean(), bus.count);
  // A lap clock that counts down (elimination) stores no lap time to compare.
  if (bike.count == 0 || bus.count == 0) return;
  EXPECT_NEAR(bike.Mean() / bus.Mean(), 1.0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, MotorbikeMatrixTest,
                         ::testing::Values(RaceType::Circuit, RaceType::LapKnockout, RaceType::TimeTrial,
                                           RaceType::SpeedTrap, RaceType::Checkpoints, RaceType::Elimination,
                                           RaceType::Drift),
                         [](const auto& typeInfo) { return HeadlessRace::NameOf(typeInfo.param); });

}  // namespace
