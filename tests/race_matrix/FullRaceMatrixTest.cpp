#include <tuple>

#include "race/RaceMatrix.h"

namespace {

using race_matrix::RaceType;

// The whole matrix: every race type on its layout with 6 and 8 racers (1 where the type
// allows only one), 3 laps, seeds 1 to 20, each race checked as a player would read its
// results. Long: run it in the release build (ctest --preset race-matrix); each type and
// field size is a test of its own, split in two runs of ten seeds so the cores share it.
using Cell = std::tuple<RaceType, int, int>;  // race type, racers asked for, first seed

class FullRaceMatrixTest : public testing_support::GameTest, public ::testing::WithParamInterface<Cell> {};

TEST_P(FullRaceMatrixTest, TenSeedsEndByTheRulesWithResultsToTrust) {
  const auto [type, racers, firstSeed] = GetParam();
  race_matrix::Tally tally;
  for (int seed = firstSeed; seed < firstSeed + 10; ++seed) {
    race_matrix::RunAndCheck(engine(), type, race_matrix::RacersAllowed(type, racers) - 1, 3, static_cast<uint64_t>(seed),
                             tally);
  }
  race_matrix::PrintSummary(HeadlessRace::NameOf(type) + " " + std::to_string(racers) + " racers, seeds " +
                                std::to_string(firstSeed) + "-" + std::to_string(firstSeed + 9),
                            tally);
}

std::vector<Cell> Cells() {
  std::vector<Cell> cells;
  for (RaceType type : {RaceType::Circuit, RaceType::LapKnockout, RaceType::TimeTrial, RaceType::SpeedTrap,
                        RaceType::Checkpoints, RaceType::Elimination, RaceType::Drift}) {
    for (int racers : {6, 8}) {
      // A one-racer type races the same race whatever field was asked for.
      if (race_matrix::RacersAllowed(type, racers) == 1 && racers == 8) continue;
      for (int firstSeed : {1, 11}) cells.emplace_back(type, racers, firstSeed);
    }
  }
  return cells;
}

std::string CellName(const ::testing::TestParamInfo<Cell>& info) {
  const RaceType type = std::get<0>(info.param);
  const int racers = std::get<1>(info.param);
  const int firstSeed = std::get<2>(info.param);
  return HeadlessRace::NameOf(type) + "_" + std::to_string(racers) + "Racers_Seeds" + std::to_string(firstSeed) + "to" +
         std::to_string(firstSeed + 9);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, FullRaceMatrixTest, ::testing::ValuesIn(Cells()), CellName);

}  // namespace
