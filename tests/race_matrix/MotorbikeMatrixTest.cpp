#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "race/RaceMatrix.h"

namespace {

using race_matrix::RaceType;

// The race types that drive on one layout of the race scene.
struct Layout {
  const char* name;
  std::vector<RaceType> types;
};
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

// The player's vehicle driven by the AI through whole races of every type, seeds 1 to 10, 3 laps,
// 8 racers where the type allows: the motorbike must end every race by the rules as a bus does,
// and lap about as fast as the City Bus on the same layout. Laps are pooled over the layout's race
// types, since the pack of a lap knockout slows a bus far more than a bike; drift races are left
// out of the comparison, as they set the buses up to slide (the bike keeps its grip). Long:
// release build.
class MotorbikeMatrixTest : public testing_support::GameTest, public ::testing::WithParamInterface<Layout> {
 protected:
  struct Laps {
    double sum = 0;
    int count = 0;
    double Mean() const { return count ? sum / count : 0; }
  };

  void Race(RaceType type, const std::string& vehicle, Laps& laps) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(HeadlessRace::NameOf(type) + " " + vehicle + " seed " + std::to_string(seed));
      engine::Random::Global().Seed(seed);
      HeadlessRace::Settings settings;
      settings.type = type;
      settings.laps = 3;
      settings.opponents = race_matrix::RacersAllowed(type, 8) - 1;
      settings.vehicle = vehicle;
      HeadlessRace race(engine(), settings);
      EXPECT_EQ(race.Run(), HeadlessRace::Outcome::Ended) << "still racing after the cap";
      for (const auto& r : race.Results()) {
        if (!r.player) continue;
        EXPECT_EQ(r.vehicle, vehicle == "CityBus" ? "City Bus" : vehicle);
        EXPECT_TRUE(std::isfinite(r.totalTime));
        const bool exempt = type == RaceType::TimeTrial || (type == RaceType::Elimination && r.rank == 1);
        EXPECT_TRUE(r.finished || r.knockedOut || exempt) << vehicle << " neither finished nor was knocked out";
        if (r.bestLap > 0 && type != RaceType::Drift) {
          laps.sum += r.bestLap;
          ++laps.count;
        }
      }
    }
  }
};

TEST_P(MotorbikeMatrixTest, TheBikeEndsEveryRaceByTheRulesAndLapsWithinAFifthOfTheCityBus) {
  Laps bike, bus;
  for (RaceType type : GetParam().types) {
    Race(type, "Motorbike", bike);
    Race(type, "CityBus", bus);
  }
  std::printf("%s: mean best lap, motorbike %.1f s (%d laps), City Bus %.1f s (%d laps)\n", GetParam().name,
              bike.Mean(), bike.count, bus.Mean(), bus.count);
  ASSERT_GT(bike.count, 0);
  ASSERT_GT(bus.count, 0);
  EXPECT_NEAR(bike.Mean() / bus.Mean(), 1.0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MotorbikeMatrixTest,
    ::testing::Values(Layout{"Speedway", {RaceType::Circuit}},
                      Layout{"Harbour", {RaceType::LapKnockout, RaceType::Checkpoints}},
                      Layout{"Airfield", {RaceType::TimeTrial, RaceType::Elimination}},
                      Layout{"Canyon", {RaceType::SpeedTrap, RaceType::Drift}}),
    [](const auto& layoutInfo) { return std::string(layoutInfo.param.name); });

}  // namespace
