#include "race/RaceMatrix.h"

namespace {

using race_matrix::RaceType;

// The whole matrix: every race type on its layout, 8 racers (1 where the type allows only one),
// 3 laps, seeds 1 to 10. Long: run it in the release build (ctest --preset release -L race-matrix).
class FullRaceMatrixTest : public testing_support::GameTest, public ::testing::WithParamInterface<RaceType> {};

TEST_P(FullRaceMatrixTest, TenSeedsEndByTheRules) {
  race_matrix::Tally tally;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    race_matrix::RunAndCheck(*this, engine(), GetParam(), race_matrix::RacersAllowed(GetParam(), 8) - 1, 3, seed, tally);
  }
  race_matrix::PrintSummary(HeadlessRace::NameOf(GetParam()).c_str(), tally);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, FullRaceMatrixTest,
                         ::testing::Values(RaceType::Circuit, RaceType::LapKnockout, RaceType::TimeTrial,
                                           RaceType::SpeedTrap, RaceType::Checkpoints, RaceType::Elimination,
                                           RaceType::Drift),
                         [](const auto& typeInfo) { return HeadlessRace::NameOf(typeInfo.param); });

}  // namespace
