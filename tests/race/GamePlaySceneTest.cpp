/*
 * Loads the race scene once per race type and checks what the start of a race depends on: a single
 * active track layout, a lap length within bounds and racers standing on the road. The type has to
 * be set between loading the scene and the first frame, and the checks read the managers after two
 * frames.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "frontend/MyGameManager.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "race/WaypointCircuit.h"
#include "support/GameTest.h"

namespace {

using RaceType = RaceManager::RaceType;

// The shipped race scene, loaded for each race type as the menus would set it.
class GamePlaySceneTest : public testing_support::GameTest {};

TEST_F(GamePlaySceneTest, EveryRaceTypeGetsItsLayoutAGridOnTheRoadAndALapOfRacingLength) {
  struct Case {
    RaceType type;
    int layout;
  };
  // Seven types share four layouts; LapKnockout and Checkpoints, for example, both use layout 1.
  const Case cases[] = {{RaceType::Circuit, 0},    {RaceType::LapKnockout, 1}, {RaceType::TimeTrial, 2},
                        {RaceType::SpeedTrap, 3},  {RaceType::Checkpoints, 1}, {RaceType::Elimination, 2},
                        {RaceType::Drift, 3}};
  std::set<int> lapLengths;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    engine().LoadScene("GamePlay 1");
    RaceManager::instance->_raceType = c.type;  // as the race preferences would, before the first frame
    RunFrames(2);

    const MyGameManager& manager = *MyGameManager::instance;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(manager.Vexa_Tracks[k]->activeSelf(), k == c.layout);
    const RaceManager& race = *RaceManager::instance;
    // A bus averaging 15 to 25 m/s laps in about a minute to two.
    EXPECT_GT(race.raceDistance, 1000.0f);
    EXPECT_LT(race.raceDistance, 2400.0f);
    lapLengths.insert(static_cast<int>(race.raceDistance));
    EXPECT_GE(race.pathContainer->children().size(), 16u);

    const auto racers = scene().FindComponents<Statistics>();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(racers.empty());
    for (const Statistics* racer : racers) {
      const engine::Vec3 at = racer->transform().position();
      // The ray starts 3 above the racer and is 10 long, so it reaches 7 below the racer's
      // position. The mask limits it to the Ground layer, so colliders on other layers cannot be
      // hit first.
      const auto ground = engine::Physics::Raycast(at + engine::Vec3(0, 3, 0), {0, -1, 0}, 10,
                                                   engine::Layers::Mask(engine::Layers::NameToLayer("Ground")));
      ASSERT_TRUE(ground) << racer->racerDetails.racerName << " has no ground under it";
      EXPECT_EQ(ground->object->name, "Road") << racer->racerDetails.racerName << " starts off the road";
    }
  }
  // The set drops duplicates, so seven laps must leave four whole-number lengths: types sharing a
  // layout agree, and different layouts differ.
  EXPECT_EQ(lapLengths.size(), 4u) << "four distinct layouts";
}

}  // namespace
