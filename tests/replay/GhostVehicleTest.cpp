/*
 * Records time trial laps and checks the ghost that plays the kept lap back. A recorder on the
 * player stores packed frames as it drives, and when a lap is done RaceManager's activeGhostCar
 * plays the best one from its start. The lap tests use a scripted driver, the motorbike test a
 * whole headless race watched through a callback, and the body test a hand-written lap through a
 * standing bus. Recordings are compared by their bytes, shown poses within a small tolerance.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/Random.h"
#include "race/HeadlessRace.h"
#include "race/RaceFlowScene.h"
#include "replay/GhostVehicle.h"
#include "support/GameTest.h"
#include "vehicles/Motorbike_Controller.h"

namespace {

using RaceType = RaceManager::RaceType;

// A scripted time trial with one racer. At 0.02 s a frame, each RunFrames step is one recorded
// frame, which the frame counts and the step-by-step comparison rely on.
class GhostLapsTest : public testing_support::GameTest {
 protected:
  GhostLapsTest() {
    SetFrameTime(0.02f);
    race.Build(scene(), 1, RaceType::TimeTrial, 1, {-30});
    race.manager->timeTrialAutoDrive = false;
    RunFrames(1);
    race.AddDrivers(scene(), {{"Player Bus Driver", 20}}, {-30});
    player = race.Player(scene());
    driver = player->GetComponent<race_test::RouteDriver>();
    driver->driveBeforeStart = true;
    recorder = player->GetComponent<GhostVehicle>();
    firstLap = player->lap;
  }

  // Drives on until the player has completed `laps` laps of the timed run.
  void DriveUntilLap(int laps) {
    // Counted from the start, not from the last call: after DriveUntilLap(1), DriveUntilLap(2)
    // drives one more lap. The cap of 10000 frames is 200 s, so a stuck driver fails the assertion
    // instead of hanging the test.
    const int lap = firstLap + laps;
    for (int k = 0; k < 10000 && player->lap < lap; ++k) RunFrames(1);
    ASSERT_EQ(player->lap, lap);
  }

  GhostVehicle* Ghost() const {
    engine::SceneObject* ghost = race.manager->activeGhostCar.get();
    return ghost ? ghost->GetComponent<GhostVehicle>() : nullptr;
  }

  race_test::RaceScene race;
  Statistics* player = nullptr;
  race_test::RouteDriver* driver = nullptr;
  GhostVehicle* recorder = nullptr;
  int firstLap = 0;
};

// Compares stored bytes, so close is not enough. The size check comes first to keep b from being
// read past its end.
bool SameFrames(const FrameTrack& a, const FrameTrack& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (std::memcmp(&a.Packed(k), &b.Packed(k), sizeof(PackedFrame)) != 0) return false;
  }
  return true;
}

TEST_F(GhostLapsTest, TheGhostDrivesTheBestLapOnTheNextLapAndASlowerLapLeavesItAsItWas) {
  ASSERT_NE(recorder, nullptr);
  EXPECT_FALSE(recorder->record);
  DriveUntilLap(1);
  EXPECT_TRUE(recorder->record);
  // A lap of 320 m at 20 m/s: 16 s of physics steps.
  const FrameTrack firstLap = recorder->vehicleStateCache;
  // 16 / 0.02 is 800 frames, with 3 to spare for where the line falls between steps.
  EXPECT_NEAR(static_cast<double>(firstLap.size()), 16.0 / 0.02, 3);
  EXPECT_TRUE(recorder->vehicleState.empty());
  ASSERT_NE(Ghost(), nullptr);
  EXPECT_TRUE(SameFrames(Ghost()->vehicleState, firstLap));

  // Lap 2, faster: the ghost shows lap 1 as it was driven, frame by frame.
  driver->speed = 25;
  // This pointer may be held through the loop: 199 steps are about 4 s, well inside the 12.8 s
  // lap, so no new ghost replaces it.
  engine::SceneObject* ghost = &Ghost()->object();
  for (int step = 1; step < 200; ++step) {
    RunFrames(1);
    ASSERT_EQ(Ghost()->CurrentFrame, step);
    const VehicleState frame = firstLap[static_cast<size_t>(step)];
    ASSERT_LE(glm::length(ghost->transform().position() - frame.Position), 1e-4f);
  }
  EXPECT_EQ(ghost->GetComponent<Statistics>(), nullptr);
  EXPECT_EQ(ghost->GetComponent<ProgressTracker>(), nullptr);
  DriveUntilLap(2);
  const FrameTrack secondLap = recorder->vehicleStateCache;
  // 320 m at 25 m/s take 12.8 s, 640 frames against lap 1's 800, so this lap becomes the kept one.
  EXPECT_NEAR(static_cast<double>(secondLap.size()), 12.8 / 0.02, 3);
  EXPECT_TRUE(SameFrames(Ghost()->vehicleState, secondLap));

  // Lap 3, slower: the new ghost drives lap 2 again and the kept lap stays.
  driver->speed = 15;
  DriveUntilLap(3);
  EXPECT_TRUE(SameFrames(recorder->vehicleStateCache, secondLap));
  EXPECT_TRUE(SameFrames(Ghost()->vehicleState, secondLap));
  RunFrames(1);
  EXPECT_EQ(Ghost()->CurrentFrame, 1);
}

// Pins both ends of playback: a step moves on to the next frame, and reaching the last one removes
// the ghost. Of two frames, frame 1 is already the last, so nothing is shown; of three, frame 1 is
// shown for one step and the second step removes the ghost.
TEST_F(GhostLapsTest, AGhostOfTwoFramesRemovesItselfAtOnceAndOneOfThreeShowsOneFrame) {
  for (size_t frames : {size_t{2}, size_t{3}}) {
    SCOPED_TRACE(frames);
    recorder->vehicleState.clear();
    for (size_t k = 0; k < frames; ++k) {
      recorder->vehicleState.push_back(VehicleState({float(k), 0, 0}, {1, 0, 0, 0}, {}, {}, 0, 0, 0, 0));
    }
    race.manager->CreateGhostVehicle(&player->object());
    engine::Ref<engine::SceneObject> ghost = race.manager->activeGhostCar;
    RunFrames(1);
    if (frames == 2) {
      EXPECT_FALSE(ghost);
      continue;
    }
    ASSERT_TRUE(ghost);
    EXPECT_FLOAT_EQ(ghost->transform().position().x, 1.0f);
    RunFrames(1);
    EXPECT_FALSE(ghost);
  }
}

class GhostRaceTest : public testing_support::GameTest {};

// A whole time trial on the bike: every lap's ghost rides the kept lap frame by frame, its own
// chassis leaning as the recorded one did (and as the bike leans of itself, into the bends).
TEST_F(GhostRaceTest, ABikesTimeTrialRecordsItsLapsAndItsGhostRidesAndLeansAsTheBikeDid) {
  HeadlessRace::Settings settings;
  settings.type = RaceManager::RaceType::TimeTrial;
  settings.laps = 3;
  settings.vehicle = "Motorbike";
  engine::Random::Global().Seed(1);
  HeadlessRace race(engine(), settings);
  // Held for comparing and counting; an earlier ghost may be gone by then, so these pointers must
  // not be followed.
  std::vector<const engine::SceneObject*> ghosts;
  int framesShown = 0;
  float worstMetres = 0, widestLean = 0, fastest = 0;
  race.Run([&](const std::vector<nlohmann::json>&, double) {
    const RaceManager* manager = RaceManager::instance.get();
    engine::SceneObject* ghost = manager ? manager->activeGhostCar.get() : nullptr;
    const GhostVehicle* playback = ghost ? ghost->GetComponent<GhostVehicle>() : nullptr;
    if (!playback || playback->CurrentFrame < 1) return;
    if (ghosts.empty() || ghosts.back() != ghost) {
      ghosts.push_back(ghost);
      // The kept lap's poses are that lap's, one a frame.
      EXPECT_EQ(playback->motorbikeChassisState.size(), playback->vehicleState.size()) << "ghost " << ghosts.size();
    }
    const Motorbike_Controller* bike = playback->motorbikeController.get();
    ASSERT_NE(bike, nullptr);
    ASSERT_TRUE(playback->motorbikeChassis);
    EXPECT_TRUE(bike->controllable);
    EXPECT_FALSE(bike->brakelightGroup);
    const size_t frame = static_cast<size_t>(playback->CurrentFrame);
    const VehicleState state = playback->vehicleState[frame];
    EXPECT_EQ(bike->steerInput, state.Steer);
    EXPECT_EQ(bike->motorInput, state.Throttle);
    // Where the kept lap was at this frame, not a step's travel further on.
    worstMetres = std::max(worstMetres, glm::length(ghost->transform().position() - state.Position));
    fastest = std::max(fastest, glm::length(state.Velocity));
    const engine::Quat shown = playback->motorbikeChassis->transform().localRotation;
    // q and -q are the same turn, hence the absolute value. The dot product is the cosine of half
    // the angle between the poses, so 1 - 1e-6 allows about 0.16 degrees.
    EXPECT_GT(std::fabs(glm::dot(shown, playback->motorbikeChassisState[frame])), 1 - 1e-6f) << "frame " << frame;
    // For a turn about z alone, |z| is the sine of half the angle: 0.0436 gives 5 degrees. The cap
    // at 1 keeps rounding from pushing asin into NaN.
    widestLean = std::max(widestLean, glm::degrees(2 * std::asin(std::min(1.0f, std::fabs(shown.z)))));
    ++framesShown;
  });
  const Statistics* player = race.Racers().front();
  ASSERT_GE(player->lap, 3) << "two laps completed at least, so two ghosts";
  EXPECT_GE(ghosts.size(), 2u);
  EXPECT_GT(framesShown, 1000);
  // 0.2 m in a 0.02 s step is 10 m/s, at which a ghost one step off would exceed the 1 mm limit
  // 200 times over.
  EXPECT_GT(fastest * engine::Time::kPhysicsStep, 0.2f) << "a step's travel would show";
  EXPECT_LT(worstMetres, 1e-3f);
  EXPECT_GT(widestLean, 5.0f);
}

// A body that counts what it bumps into.
class Bumps : public engine::Component {
 public:
  // Raised by solid contacts and triggers alike, so a ghost hull turned into a trigger would be
  // counted too.
  int count = 0;

 protected:
  void OnCollisionEnter(const engine::Collision&) override { ++count; }
  void OnTriggerEnter(engine::Collider&) override { ++count; }
};

class GhostBodyTest : public testing_support::GameTest {
 protected:
  GhostBodyTest() { SetFrameTime(0.02f); }
};

TEST_F(GhostBodyTest, TheGhostIsSilentSeeThroughAndDrivesThroughThePlayerWithoutTouchingIt) {
  auto* manager = Create("RaceManager")->AddComponent<RaceManager>();
  engine::SceneObject* bus = Create("Bus");
  bus->tag = "Player";
  bus->layer = engine::Layers::NameToLayer("Vehicle");
  auto* body = bus->AddComponent<engine::Rigidbody>();
  body->useGravity = false;
  body->mass = 10000;
  bus->AddComponent<engine::BoxCollider>()->size = {2.5f, 3, 12};
  bus->AddComponent<engine::AudioSource>();
  auto* bumps = bus->AddComponent<Bumps>();
  auto* recorder = bus->AddComponent<GhostVehicle>();
  // A lap recorded straight through where the bus now stands still, at 20 m/s.
  for (int k = 0; k < 150; ++k) {
    // 0.4 m a frame is 20 m/s at 0.02 s. Frame 75 is at z = 0, the middle of the bus, and the last
    // frame, 149, at 29.6.
    const float z = -30.0f + 0.4f * static_cast<float>(k);
    recorder->vehicleState.push_back(VehicleState({0, 0, z}, {1, 0, 0, 0}, {0, 0, 20}, {}, 1, 0, 0, 0));
  }
  RunFrames(1);
  manager->CreateGhostVehicle(bus);
  engine::SceneObject* ghost = manager->activeGhostCar.get();
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->tag, "Untagged");
  EXPECT_TRUE(ghost->GetComponent<engine::AudioSource>()->mute);
  EXPECT_FALSE(ghost->GetComponent<GhostVehicle>()->record);
  RunFrames(100);  // the ghost's hull passes right through the bus's
  // After 100 steps z is about -30 + 0.4 * 100 = 10: past the middle of the bus, with frames left,
  // so the ghost still exists.
  EXPECT_GT(ghost->transform().position().z, 5.0f);
  EXPECT_EQ(bumps->count, 0);
  EXPECT_LT(glm::length(bus->transform().position()), 1e-3f);
  EXPECT_LT(glm::length(body->velocity()), 1e-3f);
}

}  // namespace
