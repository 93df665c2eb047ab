/*
 * Checks what RaceManager does with its settings in the first frame of a scene: it clamps the
 * counts, adapts them to the race type, puts copies of the vehicle templates on the grid, names
 * the drivers, logs the grid and turns the path nodes. A typical test calls MakeRace, changes
 * public fields on the returned manager, and then runs one frame, since fields set after that
 * frame come too late for the spawn. Results are read back from the live scene, from the manager's
 * own fields, which it rewrites, and from the captured log. Tests that loop over cases or seeds
 * open a new scene per pass, and that makes the previous manager, grid and racers stale.
 */
#include "race/RaceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "race/RaceTestScene.h"
#include "race/Statistics.h"
#include "race/WaypointCircuit.h"
#include "support/GameTest.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using race_test::VehicleTemplate;
using RaceType = RaceManager::RaceType;
using TimerType = RaceManager::TimerType;

// Compares axis by axis with an absolute tolerance, because positions and directions that went
// through a rotation are rarely exact floats. The checks are non-fatal, so one failure still
// reports the other axes.
void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The fixture keeps just the grid between calls; racers are looked up in the scene when asked for.
// MakeRace leaves the player's position and the opponents' order at their defaults, which are
// random draws, so a test that expects a fixed order has to select it.
class RaceSetupTest : public testing_support::GameTest {
 protected:
  // A manager over a grid of `gridPositions`, with a player template; it starts (and
  // spawns) on the next frame.
  RaceManager* MakeRace(int gridPositions) {
    // Must run again after NewScene: GridVehicles reads this pointer, and it belongs to the scene
    // that was current here.
    grid = race_test::MakeGrid(scene(), gridPositions);
    RaceManager* manager = Create("RaceManager")->AddComponent<RaceManager>();
    manager->spawnpointContainer = grid;
    // The object name and the vehicle name differ on purpose, so a test can tell which one ended
    // up in a racer's name, in the log or on the copied object.
    manager->playerCar = VehicleTemplate("PlayerBus", "City Bus", true);
    return manager;
  }

  // Passes one string as both object name and vehicle name, so "Coach" can be matched through
  // objectName() as well as vehicleName, and its unassigned driver name is "Coach Driver".
  static std::vector<std::shared_ptr<const engine::Template>> Opponents(const std::vector<std::string>& vehicles) {
    std::vector<std::shared_ptr<const engine::Template>> templates;
    for (const std::string& vehicle : vehicles) templates.push_back(VehicleTemplate(vehicle, vehicle));
    return templates;
  }

  std::vector<Statistics*> Racers() { return scene().FindComponents<Statistics>(); }

  // The vehicle name on each grid position, "" where nobody stands; the player shows as "*".
  std::vector<std::string> GridVehicles() {
    // Matches racers to positions by distance, not by spawn order. A vehicle more than 1e-4 away
    // from a grid point leaves that entry empty, so a wrong placement shows up as "".
    std::vector<std::string> vehicles(grid->children().size());
    for (Statistics* racer : Racers()) {
      for (size_t k = 0; k < vehicles.size(); ++k) {
        if (glm::length(grid->children()[k]->transform().position() - racer->transform().position()) < 1e-4f) {
          vehicles[k] = racer->object().CompareTag("Player") ? "*" : racer->racerDetails.vehicleName;
        }
      }
    }
    return vehicles;
  }

  // Finds the player by tag and gives nullptr when none was spawned, so callers assert on it
  // before use.
  Statistics* Player() {
    for (Statistics* racer : Racers()) {
      if (racer->object().CompareTag("Player")) return racer;
    }
    return nullptr;
  }

  SceneObject* grid = nullptr;
};

// The racers are limited by the grid, the player's rank by the racers, and the laps by 1000, with
// 1 as the usual lower bound. In the first case 6 racers on 4 positions become 4, and rank 9 then
// comes down to 4. On an empty grid the limit is 0, so rank 1 becomes 0.
TEST_F(RaceSetupTest, CountsAreClampedToTheGrid) {
  struct Case {
    int gridPositions, totalRacers, playerStartRank, totalLaps;
    int racers, rank, laps;
  };
  const Case cases[] = {
      {4, 6, 9, 3, 4, 4, 3},
      {3, 0, 1, 3, 1, 1, 3},
      {4, 4, 0, 0, 4, 1, 1},
      {4, 4, 2, 5000, 4, 2, 1000},
      {4, 4, 2, 1000, 4, 2, 1000},
      {4, 4, 2, -3, 4, 2, 1},
      {0, 4, 1, 3, 0, 0, 3},
      // SetValue would lift 0 racers to 1, but there is no grid position to put one on.
      {0, 0, 1, 3, 0, 0, 3},
  };
  for (const Case& c : cases) {
    engine().NewScene("Test");
    RaceManager* manager = MakeRace(c.gridPositions);
    // With the default random position the manager would draw a rank of its own and the clamped
    // value could not be checked.
    manager->_playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
    manager->totalRacers = c.totalRacers;
    manager->playerStartRank = c.playerStartRank;
    manager->totalLaps = c.totalLaps;
    // Three templates cover the largest case, 4 racers less the player, so the switch to repeated
    // templates stays out of this test.
    manager->opponentCars = Opponents({"Coach", "Minibus", "Double Decker"});
    RunFrames(1);

    const std::string what = "grid " + std::to_string(c.gridPositions) + ", racers " + std::to_string(c.totalRacers);
    EXPECT_EQ(manager->totalRacers, c.racers) << what;
    EXPECT_EQ(manager->playerStartRank, c.rank) << what;
    EXPECT_EQ(manager->totalLaps, c.laps) << what;
    EXPECT_EQ(static_cast<int>(Racers().size()), c.racers) << what;
    // A rank of 0 means nobody was spawned, and rank - 1 would index outside the vector.
    if (c.racers > 0) {
      EXPECT_EQ(GridVehicles()[c.rank - 1], "*") << what;
    }
  }
}

// With 4 racers the draw must fall in 1 to 3. The grid has 6 positions, so a bound taken from the
// grid instead of the racer count would give ranks above 3.
TEST_F(RaceSetupTest, RandomizedPlayerPositionIsNeverLast) {
  std::set<int> ranks;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    engine().NewScene("Test");
    // Seeded before RunFrames, because the rank is drawn during that frame.
    engine::Random::Global().Seed(seed);
    RaceManager* manager = MakeRace(6);
    manager->totalRacers = 4;
    manager->opponentCars = Opponents({"Coach", "Minibus", "Double Decker"});
    RunFrames(1);

    // Fatal, because the rank is used as an index two lines below.
    ASSERT_GE(manager->playerStartRank, 1) << "seed " << seed;
    ASSERT_LE(manager->playerStartRank, 3) << "seed " << seed;
    ASSERT_EQ(GridVehicles()[manager->playerStartRank - 1], "*") << "seed " << seed;
    ranks.insert(manager->playerStartRank);
  }
  // Requires that the whole range is reached; a rank stuck at 1 would pass the bounds above.
  EXPECT_EQ(ranks, (std::set<int>{1, 2, 3}));
}

// "Never last" leaves no rank to draw from when there is one racer, so this case has to give rank
// 1. The preset 3 must not survive.
TEST_F(RaceSetupTest, ALoneRacerOnARandomizedGridStartsFirst) {
  RaceManager* manager = MakeRace(4);
  manager->totalRacers = 1;
  manager->playerStartRank = 3;
  RunFrames(1);
  EXPECT_EQ(manager->playerStartRank, 1);
  EXPECT_EQ(GridVehicles(), (std::vector<std::string>{"*", "", "", ""}));
}

TEST_F(RaceSetupTest, SameSeedGivesTheSameGrid) {
  auto gridFor = [this](uint64_t seed) {
    engine().NewScene("Test");
    engine::Random::Global().Seed(seed);
    RaceManager* manager = MakeRace(8);
    manager->totalRacers = 8;
    manager->opponentCars = Opponents({"Coach", "Minibus", "Double Decker"});
    // Cleared per run, so the returned lines describe this grid and not the earlier ones as well.
    log.Clear();
    RunFrames(1);
    return log.StartingWith("Grid ");
  };
  const std::vector<std::string> first = gridFor(7);
  // Without this, two runs that logged nothing would compare equal and the test would pass.
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(gridFor(7), first);

  bool anyDiffers = false;
  // Two seeds may happen to give the same grid, so one difference among eight seeds is enough, and
  // the loop stops there.
  for (uint64_t seed = 8; seed < 16 && !anyDiffers; ++seed) anyDiffers = gridFor(seed) != first;
  EXPECT_TRUE(anyDiffers) << "the grid does not depend on the seed";
}

// Templates are taken from the front of the list while the player's position is skipped: Coach on
// 1, the player on 2, Minibus on 3, Double Decker on 4. Position 5 stays empty because there are 4
// racers.
TEST_F(RaceSetupTest, OrderUsesTheTemplatesInListOrder) {
  RaceManager* manager = MakeRace(5);
  manager->_playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
  manager->_aiSpawnType = RaceManager::AISpawnType::Order;
  manager->allowDuplicateRacers = true;  // only random draws repeat templates
  manager->totalRacers = 4;
  manager->playerStartRank = 2;
  manager->opponentCars = Opponents({"Coach", "Minibus", "Double Decker", "Spare"});
  RunFrames(1);

  EXPECT_EQ(GridVehicles(), (std::vector<std::string>{"Coach", "*", "Minibus", "Double Decker", ""}));
  // A template that has been used is removed from opponentCars, so three opponents out of four
  // templates leave Spare.
  ASSERT_EQ(manager->opponentCars.size(), 1u);
  EXPECT_EQ(manager->opponentCars[0]->objectName(), "Spare");
  EXPECT_EQ(manager->_aiSpawnType, RaceManager::AISpawnType::Order);
}

TEST_F(RaceSetupTest, RandomizedWithoutDuplicatesUsesEachTemplateOnce) {
  RaceManager* manager = MakeRace(4);
  manager->totalRacers = 4;
  manager->opponentCars = Opponents({"Coach", "Minibus", "Double Decker"});
  RunFrames(1);

  std::vector<std::string> vehicles = GridVehicles();
  // The order is random, so the vehicles are compared sorted; "*" sorts before letters.
  std::sort(vehicles.begin(), vehicles.end());
  EXPECT_EQ(vehicles, (std::vector<std::string>{"*", "Coach", "Double Decker", "Minibus"}));
  // Removing a template once drawn is what prevents duplicates, and three opponents use up three
  // templates.
  EXPECT_TRUE(manager->opponentCars.empty());
  EXPECT_FALSE(manager->allowDuplicateRacers);
}

// Four opponents are needed and two templates given, so the manager overrides Order and turns
// duplicates on itself. Rank 5 of 5 stands, since the rule against starting last applies to the
// random draw and not to a selected rank.
TEST_F(RaceSetupTest, TooFewTemplatesSwitchToRandomRepeatsAndFillTheGrid) {
  RaceManager* manager = MakeRace(5);
  manager->_playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
  manager->_aiSpawnType = RaceManager::AISpawnType::Order;
  manager->totalRacers = 5;
  manager->playerStartRank = 5;
  manager->opponentCars = Opponents({"Coach", "Minibus"});
  RunFrames(1);

  EXPECT_EQ(manager->_aiSpawnType, RaceManager::AISpawnType::Randomized);
  EXPECT_TRUE(manager->allowDuplicateRacers);
  EXPECT_EQ(manager->opponentCars.size(), 2u) << "repeated templates stay in the list";
  const std::vector<std::string> vehicles = GridVehicles();
  EXPECT_EQ(vehicles[4], "*");
  for (int k = 0; k < 4; ++k) {
    // Checks membership and not the mix, because random draws may pick the same template four
    // times.
    EXPECT_TRUE(vehicles[k] == "Coach" || vehicles[k] == "Minibus") << "grid " << k + 1 << ": '" << vehicles[k] << "'";
  }
}

// The selected rank 3 is kept although no opponents fill the positions before it.
TEST_F(RaceSetupTest, NoOpponentTemplatesSpawnsOnlyThePlayer) {
  RaceManager* manager = MakeRace(4);
  manager->_playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
  manager->playerStartRank = 3;
  RunFrames(1);
  EXPECT_EQ(GridVehicles(), (std::vector<std::string>{"", "", "*", ""}));
}

TEST_F(RaceSetupTest, MissingPlayerTemplateSpawnsNothing) {
  RaceManager* manager = MakeRace(4);
  manager->playerCar = nullptr;
  manager->opponentCars = Opponents({"Coach", "Minibus", "Double Decker"});
  // Several frames, to show that the error is reported once and not again per frame, and that no
  // later frame starts a spawn.
  RunFrames(3);

  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Please add a player vehicle!"), 1);
  EXPECT_TRUE(Racers().empty());
  EXPECT_TRUE(manager->spawnpoints.empty());
  // The spawn must stop before it takes templates from the list.
  EXPECT_EQ(manager->opponentCars.size(), 3u);
  EXPECT_EQ(manager->_raceState, RaceManager::RaceState::StartingGrid);
}

TEST_F(RaceSetupTest, RaceTypesAdjustTheSettings) {
  struct Case {
    RaceType type;
    bool timeLimit;
    int racersIn;
    TimerType timer;
    int racers;
    int laps;
    bool startingGrid, replay;
  };
  // A lap knockout races one lap fewer than it has racers, so 5 racers give 4 laps, and 21 cut to
  // 8 give 7. Knockout and elimination raise a single racer to 2, while time trial and drift cut
  // the field to 1. Drift counts down just when timeLimit is set.
  const Case cases[] = {
      {RaceType::Circuit, false, 4, TimerType::CountUp, 4, 3, true, true},
      {RaceType::LapKnockout, false, 1, TimerType::CountUp, 2, 1, true, true},
      {RaceType::LapKnockout, false, 5, TimerType::CountUp, 5, 4, true, true},
      // More racers asked for than the eight grid positions: the laps follow the racers spawned.
      {RaceType::LapKnockout, false, 21, TimerType::CountUp, 8, 7, true, true},
      {RaceType::TimeTrial, false, 4, TimerType::CountUp, 1, 3, false, false},
      {RaceType::SpeedTrap, false, 4, TimerType::CountDown, 4, 3, true, true},
      {RaceType::Checkpoints, false, 4, TimerType::CountDown, 4, 3, true, true},
      {RaceType::Elimination, false, 1, TimerType::CountDown, 2, 3, true, true},
      {RaceType::Drift, false, 4, TimerType::CountUp, 1, 3, false, true},
      {RaceType::Drift, true, 4, TimerType::CountDown, 1, 3, false, true},
  };
  for (const Case& c : cases) {
    engine().NewScene("Test");
    RaceManager* manager = MakeRace(8);
    manager->_raceType = c.type;
    manager->timeLimit = c.timeLimit;
    manager->totalRacers = c.racersIn;
    // Set to true so that a type which switches the starting grid off, such as time trial or
    // drift, shows it.
    manager->showStartingGrid = true;
    // Opposite of the Circuit outcome, so a type that leaves the timer alone shows it.
    manager->timerType = TimerType::CountDown;
    // An unusual value, so that finding 45 in eliminationCounter proves it was copied from here;
    // for the other types the counter stays 0.
    manager->eliminationTime = 45;
    manager->opponentCars = Opponents({"Coach", "Minibus", "Double Decker", "Spare"});
    RunFrames(1);

    const std::string what = "race type " + std::to_string(static_cast<int>(c.type));
    EXPECT_EQ(manager->timerType, c.timer) << what;
    EXPECT_EQ(manager->totalRacers, c.racers) << what;
    EXPECT_EQ(manager->totalLaps, c.laps) << what;
    EXPECT_EQ(manager->showStartingGrid, c.startingGrid) << what;
    EXPECT_EQ(manager->enableReplay, c.replay) << what;
    EXPECT_EQ(manager->eliminationCounter, c.type == RaceType::Elimination ? 45 : 0) << what;
    EXPECT_EQ(static_cast<int>(Racers().size()), c.racers) << what;
  }
}

TEST_F(RaceSetupTest, TimeTrialPutsTheOneVehicleAtItsStartPoint) {
  RaceManager* manager = MakeRace(4);
  SceneObject* start = Create("TimeTrialStart");
  start->transform().SetPosition({40, 0, 12});
  // A yaw of 180 degrees turns forward from +Z to -Z, so a vehicle that kept its default rotation
  // would fail the facing check.
  start->transform().SetEulerAngles({0, 180, 0});
  manager->_raceType = RaceType::TimeTrial;
  manager->timeTrialStartPoint = start;
  // Opponents are offered on purpose: a time trial must still spawn one vehicle.
  manager->opponentCars = Opponents({"Coach", "Minibus", "Double Decker"});
  RunFrames(1);

  const std::vector<Statistics*> racers = Racers();
  ASSERT_EQ(racers.size(), 1u);
  EXPECT_TRUE(racers[0]->object().CompareTag("Player"));
  ExpectNear(racers[0]->transform().position(), {40, 0, 12}, "position");
  ExpectNear(racers[0]->transform().forward(), {0, 0, -1}, "facing");
}

TEST_F(RaceSetupTest, TimeTrialWithoutAStartPointUsesTheFirstGridPosition) {
  RaceManager* manager = MakeRace(4);
  manager->_raceType = RaceType::TimeTrial;
  RunFrames(1);
  EXPECT_EQ(GridVehicles(), (std::vector<std::string>{"*", "", "", ""}));
}

TEST_F(RaceSetupTest, VehiclesFaceAlongTheirGridPositions) {
  RaceManager* manager = MakeRace(3);
  manager->totalRacers = 3;
  manager->opponentCars = Opponents({"Coach", "Minibus"});
  RunFrames(1);

  ASSERT_EQ(Racers().size(), 3u);
  // The test grid faces +X while an unrotated object faces +Z, so this fails if the spawn copies a
  // position without its rotation.
  for (Statistics* racer : Racers()) ExpectNear(racer->transform().forward(), {1, 0, 0}, racer->object().name);
}

TEST_F(RaceSetupTest, CopiesLoseTheCloneSuffix) {
  RaceManager* manager = MakeRace(3);
  manager->totalRacers = 3;
  manager->_aiSpawnType = RaceManager::AISpawnType::Order;
  manager->opponentCars = Opponents({"Coach", "Minibus"});
  RunFrames(1);

  // A multiset keeps repeated names, so a surplus copy would show. "PlayerBus" is the template's
  // object name, not its vehicle name "City Bus".
  std::multiset<std::string> names;
  for (Statistics* racer : Racers()) names.insert(racer->object().name);
  EXPECT_EQ(names, (std::multiset<std::string>{"Coach", "Minibus", "PlayerBus"}));
}

// Whether the key exists decides the name, not whether its value is empty: a stored "" is kept,
// and an absent key gives "No Name". With assignPlayerName off, the template's own driver name
// stays.
TEST_F(RaceSetupTest, PlayerNameComesFromTheStoredUname) {
  struct Case {
    bool store;         // false: no preferences store is current
    const char* uname;  // nullptr: the key is absent
    bool assignPlayerName;
    std::string expected;
  };
  const Case cases[] = {
      {true, "Ann Example", true, "Ann Example"},
      {true, "", true, ""},
      // Until the profile stores a name, the player is "No Name", as the profile shows it.
      {true, nullptr, true, "No Name"},
      {false, "Ann Example", true, "No Name"},
      {true, "Ann Example", false, "PlayerBus Driver"},
  };
  for (const Case& c : cases) {
    engine().NewScene("Test");
    // Removes the value stored by the case before; otherwise the case with an absent key would
    // find "" and not fall back to "No Name".
    prefs().DeleteAll();
    if (c.uname) prefs().SetString("uname", c.uname);
    engine::Prefs::SetCurrent(c.store ? &prefs() : nullptr);
    RaceManager* manager = MakeRace(2);
    manager->assignPlayerName = c.assignPlayerName;
    RunFrames(1);
    // Restored before the assertion below, because a fatal failure leaves the function at once and
    // the next test would start without a current store.
    engine::Prefs::SetCurrent(&prefs());

    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->racerDetails.racerName, c.expected) << (c.uname ? c.uname : "(absent)");
  }
}

TEST_F(RaceSetupTest, OpponentsGetDistinctNamesFromThePool) {
  RaceManager* manager = MakeRace(8);
  manager->totalRacers = 8;
  manager->opponentCars = Opponents({"Coach", "Minibus", "Double Decker"});
  RunFrames(1);

  // The shipped RacerNames pool, less the seven names handed out.
  ASSERT_GE(manager->opponentNamesList.size() + 7, 30u);
  std::set<std::string> given;
  for (Statistics* racer : Racers()) {
    if (racer->object().CompareTag("Player")) continue;
    const std::string& name = racer->racerDetails.racerName;
    // A name must leave the pool when it is handed out; that is what keeps the seven names
    // distinct.
    EXPECT_EQ(std::count(manager->opponentNamesList.begin(), manager->opponentNamesList.end(), name), 0) << name;
    EXPECT_EQ(name.find(" Driver"), std::string::npos) << "kept the template's name: " << name;
    given.insert(name);
  }
  EXPECT_EQ(given.size(), 7u);
  EXPECT_EQ(log.StartingWith("Grid ").size(), 8u);
}

// One name for three opponents: one of them gets it, and the other two keep the driver names from
// their templates instead of an empty or repeated name.
TEST_F(RaceSetupTest, AnExhaustedPoolLeavesTemplateNames) {
  RaceManager* manager = MakeRace(4);
  manager->totalRacers = 4;
  manager->_aiSpawnType = RaceManager::AISpawnType::Order;
  manager->opponentCars = Opponents({"Coach", "Minibus", "Double Decker"});
  manager->opponentNamesList = {"Zed Quill"};  // not empty, so the resource is not read
  RunFrames(1);

  std::multiset<std::string> names;
  for (Statistics* racer : Racers()) {
    if (!racer->object().CompareTag("Player")) names.insert(racer->racerDetails.racerName);
  }
  EXPECT_EQ(names.count("Zed Quill"), 1u);
  EXPECT_EQ(names.size(), 3u);
  EXPECT_TRUE(manager->opponentNamesList.empty());
  int templateNames = 0;
  for (const std::string& name : names) templateNames += name.ends_with(" Driver") ? 1 : 0;
  EXPECT_EQ(templateNames, 2);
}

TEST_F(RaceSetupTest, OpponentNamingCanBeSwitchedOff) {
  RaceManager* manager = MakeRace(3);
  manager->totalRacers = 3;
  manager->assignAiRacerNames = false;
  manager->opponentCars = Opponents({"Coach", "Minibus"});
  RunFrames(1);

  for (Statistics* racer : Racers()) {
    if (!racer->object().CompareTag("Player")) {
      // Holds because Opponents gives the object and the vehicle the same name.
      EXPECT_EQ(racer->racerDetails.racerName, racer->racerDetails.vehicleName + " Driver");
    }
  }
}

// The player stands between two opponents, so the expected lines show that the log follows grid
// positions and not the kind of racer. The vehicle name is in brackets after the driver's name.
TEST_F(RaceSetupTest, TheGridIsLoggedInGridOrder) {
  prefs().SetString("uname", "Ann Example");
  RaceManager* manager = MakeRace(3);
  manager->_playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
  manager->_aiSpawnType = RaceManager::AISpawnType::Order;
  manager->totalRacers = 3;
  manager->playerStartRank = 2;
  manager->assignAiRacerNames = false;
  manager->opponentCars = Opponents({"Coach", "Minibus"});
  RunFrames(1);

  EXPECT_EQ(log.StartingWith("Grid "), (std::vector<std::string>{"Grid 1: Coach Driver (Coach)",
                                                                 "Grid 2: Ann Example (City Bus)",
                                                                 "Grid 3: Minibus Driver (Minibus)"}));
}

TEST_F(RaceSetupTest, PreferenceLoadingWithoutALoaderWarns) {
  for (bool load : {true, false}) {
    log.Clear();
    SceneObject* object = Create("RaceManager");
    // Deactivated before the component is added, so its start-up code waits until SetActive(true)
    // below, when loadRacePreferences is already set. The warning is checked without running a
    // frame, so it has to be logged during activation.
    object->SetActive(false);
    auto* manager = object->AddComponent<RaceManager>();
    manager->loadRacePreferences = load;
    object->SetActive(true);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Add a DataLoader component to your scene to load race preferences!"),
              load ? 1 : 0);
  }
}

TEST_F(RaceSetupTest, InstanceIsTheLastManagerCreated) {
  RaceManager* first = Create("First")->AddComponent<RaceManager>();
  // No frame has run yet, so the instance must be set while the component is being added.
  EXPECT_EQ(RaceManager::instance.get(), first);
  SceneObject* secondObject = Create("Second");
  RaceManager* second = secondObject->AddComponent<RaceManager>();
  EXPECT_EQ(RaceManager::instance.get(), second);

  scene().Destroy(secondObject);
  RunFrames(1);
  // The first manager is still in the scene, but the instance does not fall back to it.
  EXPECT_FALSE(RaceManager::instance) << "a destroyed manager is not reachable";
}

TEST_F(RaceSetupTest, ConfigureNodesFacesEachActiveNodeToTheNext) {
  // The square, with an inactive object between N1 and N2 that is not a node of the lap.
  SceneObject* path = Create("Path");
  // Kept inactive while the nodes are added, so that the circuit wakes with its complete waypoint
  // list.
  path->SetActive(false);
  auto* circuit = path->AddComponent<WaypointCircuit>();
  const std::vector<Vec3> square = race_test::Square();
  SceneObject* off = nullptr;
  for (int k = 0; k < 4; ++k) {
    // Created just before N2, which makes it the child after N1. If it counted as a node, N1 would
    // face diagonally towards (50, 0, 50) and not along +Z.
    if (k == 2) {
      off = Create("Off", path);
      off->transform().SetPosition({50, 0, 50});
      off->SetActive(false);
    }
    SceneObject* node = Create("N" + std::to_string(k), path);
    node->transform().SetPosition(square[k]);
    circuit->waypointList.items.emplace_back(node);
  }
  path->SetActive(true);

  RaceManager* manager = MakeRace(1);
  manager->pathContainer = path;
  RunFrames(1);

  const char* names[] = {"N0", "N1", "N2", "N3"};
  const Vec3 facing[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
  // The last node wraps round: N3 faces N0, which is -Z.
  for (int k = 0; k < 4; ++k) ExpectNear(path->Find(names[k])->transform().forward(), facing[k], names[k]);
  ExpectNear(off->transform().forward(), {0, 0, 1}, "the inactive node keeps its rotation");
  // Four sides of 10 make a closed lap of 40, including the stretch from N3 back to N0.
  EXPECT_EQ(manager->raceDistance, 40);
}

// Turning the nodes needs just the child objects, while the distance comes from the circuit
// component. Without that component the nodes are still turned and raceDistance stays 0.
TEST_F(RaceSetupTest, ConfigureNodesWithoutACircuitLeavesTheDistance) {
  SceneObject* path = Create("Path");
  for (float x : {0.0f, 10.0f}) Create("Node", path)->transform().SetPosition({x, 0, 0});
  RaceManager* manager = MakeRace(1);
  manager->pathContainer = path;
  RunFrames(1);

  ExpectNear(path->children()[1]->transform().forward(), {-1, 0, 0}, "the last node faces the first");
  EXPECT_EQ(manager->raceDistance, 0);
}

TEST_F(RaceSetupTest, TheShippedTestTrackSpawnsANamedGrid) {
  // Stored before the scene loads, because the player's name is read when the grid is spawned.
  prefs().SetString("uname", "Test Driver");
  engine().LoadScene("TestTrack");
  RunFrames(1);

  // Fatal, because the instance is dereferenced further down.
  ASSERT_TRUE(RaceManager::instance);
  const std::vector<Statistics*> racers = Racers();
  ASSERT_EQ(racers.size(), 4u);
  for (Statistics* racer : racers) {
    EXPECT_FALSE(racer->racerDetails.racerName.empty()) << racer->object().name;
    EXPECT_FALSE(racer->racerDetails.vehicleName.empty()) << racer->object().name;
    EXPECT_EQ(racer->object().name.find("(Clone)"), std::string::npos);
  }
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(Player()->racerDetails.racerName, "Test Driver");
  EXPECT_EQ(log.StartingWith("Grid ").size(), 4u);

  const WaypointCircuit* circuit = RaceManager::instance->pathContainer->GetComponent<WaypointCircuit>();
  ASSERT_NE(circuit, nullptr);
  EXPECT_GE(circuit->numPoints, 16);
  // A rounded rectangle of about 200 m by 120 m: its lap is a little under 600 m.
  EXPECT_GT(RaceManager::instance->raceDistance, 550);
  // With square corners the lap would be 2 * (200 + 120) = 640 m; rounding them shortens it to
  // below 600.
  EXPECT_LT(RaceManager::instance->raceDistance, 600);
  // The last entry of distances is the length of the whole lap, and the manager has to report that
  // same figure.
  EXPECT_EQ(RaceManager::instance->raceDistance, circuit->distances.back());
}

}  // namespace
