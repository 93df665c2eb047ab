#include "race/RaceMatrix.h"

namespace {

using race_matrix::RaceType;

// Every race type on its layout, AI against AI, one lap, one seed: the quick pass of the full
// matrix (tests/race_matrix, label race-matrix).
class RaceMatrixTest : public testing_support::GameTest, public ::testing::WithParamInterface<RaceType> {};

TEST_P(RaceMatrixTest, EndsByItsRules) {
  race_matrix::Tally tally;
  race_matrix::RunAndCheck(engine(), GetParam(), race_matrix::RacersAllowed(GetParam(), 3) - 1, 1, 1, tally);
  race_matrix::PrintSummary(HeadlessRace::NameOf(GetParam()), tally);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, RaceMatrixTest,
                         ::testing::Values(RaceType::Circuit, RaceType::LapKnockout, RaceType::TimeTrial,
                                           RaceType::SpeedTrap, RaceType::Checkpoints, RaceType::Elimination,
                                           RaceType::Drift),
                         [](const auto& typeInfo) { return HeadlessRace::NameOf(typeInfo.param); });

}  // namespace
