/*
 * Checks how sliding turns into drift points: the speed and race conditions, the growing
 * multiplier, banking after a quiet spell, loss on impact and the finish. The fixture glides a
 * body without gravity at a set speed and writes the drifting flag itself, so no wheels or tyres
 * are involved. Each test sets a speed with Glide, alternates sliding and quiet stretches with
 * Hold, then reads the scorer's fields and the captured drift events. The expected figures follow
 * from 500 points a second, a multiplier step each 5 s and a quiet time of about 3 s.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EventLog.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "support/GameTest.h"
#include "vehicles/DriftPointController.h"
#include "vehicles/Motorbike_Controller.h"

namespace {

using RaceState = RaceManager::RaceState;

// Miles per hour in one metre per second; Glide divides by it, so 40 mph becomes about 17.9 m/s.
constexpr float kMph = 2.237f;

// The scorer with a way in for impacts, so a test can hit it at a chosen speed.
class DriftProbe : public DriftPointController {
 public:
  // Fills in nothing but the relative velocity, so the impact's strength is the length of that one
  // vector.
  void Hit(float relativeSpeed) {
    engine::Collision collision;
    collision.relativeVelocity = {relativeSpeed, 0, 0};
    OnCollisionEnter(collision);
  }
};

// A racing race manager and a car body gliding at a set speed in empty space (no gravity,
// no drag); the tests say whether its rear wheels slide.
class DriftPointControllerTest : public testing_support::GameTest {
 protected:
  // The first frame runs before the state is set to Racing, so the components have started by then
  // and nothing that frame does to the state can undo it. The event log is made current before
  // that frame as well.
  DriftPointControllerTest() {
    SetFrameTime(0.02f);
    manager = Create("RaceManager")->AddComponent<RaceManager>();
    car = Create("Car");
    body = car->AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    stats = car->AddComponent<Statistics>();
    stats->racerDetails.racerName = "Drifter";
    stats->SetEnabled(false);  // nothing to track here; the tests set its flags
    drift = car->AddComponent<DriftProbe>();
    engine::EventLog::SetCurrent(&events);
    RunFrames(1);
    manager->_raceState = RaceState::Racing;
  }
  // The current log is a global pointer to a member of this fixture, so it is cleared before that
  // member is destroyed.
  ~DriftPointControllerTest() override { engine::EventLog::SetCurrent(nullptr); }

  void Glide(float mph) { body->SetVelocity({0, 0, mph / kMph}); }
  // Slides (or not) for a while at the body's speed, the flag held every frame.
  void Hold(bool sliding, double seconds) {
    // Adding a half rounds to the nearest frame, so a quotient such as 2.9 / 0.02 landing just
    // under 145 does not lose one.
    const int frames = static_cast<int>(seconds / 0.02 + 0.5);
    for (int f = 0; f < frames; ++f) {
      drift->drifting = sliding;
      RunFrames(1);
    }
  }
  int Statuses(const std::string& text) const {
    int n = 0;
    // Each match adds one, since the whole condition converts to 0 or 1; an event lacking either
    // key falls back to the default instead of throwing.
    for (const auto& line : events.Events()) n += line.value("event", "") == "drift" && line.value("text", "") == text;
    return n;
  }

  engine::EventLog events;
  RaceManager* manager = nullptr;
  engine::SceneObject* car = nullptr;
  engine::Rigidbody* body = nullptr;
  Statistics* stats = nullptr;
  DriftProbe* drift = nullptr;
};

TEST_F(DriftPointControllerTest, StartsIdleWithTheMultiplierReady) {
  EXPECT_TRUE(drift->countedLastDrift);
  EXPECT_EQ(drift->driftMultiplier, 1);
  EXPECT_EQ(drift->lastMultiply, drift->multiplyRate);
  EXPECT_EQ(drift->stats.get(), stats);
  EXPECT_EQ(drift->rigid.get(), body);
}

TEST_F(DriftPointControllerTest, ASteadySlideScoresAtTheRateOnlyStrictlyAboveTheMinimumSpeed) {
  struct Case {
    const char* what;
    float mph;
    bool wrongWay;
    RaceState state;
    float points;  // after 4 s
  };
  // Four seconds at 500 points a second make 2000. The 10.2 and 9.8 mph rows close in on the
  // minimum speed from both sides.
  const Case cases[] = {
      {"well above the minimum", 40, false, RaceState::Racing, 2000},
      {"just above", 10.2f, false, RaceState::Racing, 2000},
      {"just below", 9.8f, false, RaceState::Racing, 0},
      {"standing", 0, false, RaceState::Racing, 0},
      {"going the wrong way", 40, true, RaceState::Racing, 0},
      {"paused", 40, false, RaceState::Paused, 0},
      {"on the grid", 40, false, RaceState::StartingGrid, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one scorer, so what the previous slide left is wiped by hand, including the
    // multiplier and its step mark.
    drift->currentDriftPoints = 0;
    drift->currentDriftTime = 0;
    drift->driftMultiplier = 1;
    drift->lastMultiply = drift->multiplyRate;
    stats->goingWrongway = c.wrongWay;
    manager->_raceState = c.state;
    Glide(c.mph);
    Hold(true, 4);
    EXPECT_NEAR(drift->currentDriftPoints, c.points, 1);
    EXPECT_NEAR(drift->currentDriftTime, c.points > 0 ? 4 : 0, 0.001);
  }
}

TEST_F(DriftPointControllerTest, TheMultiplierStepsEveryMultiplyRateSecondsAndStopsAtItsCap) {
  drift->maxMultiply = 3;
  Glide(30);
  struct Step {
    double until;  // seconds of sliding so far
    int multiplier;
  };
  // Times are cumulative, and the loop slides only for the difference. Pairs such as 4.9 and 5.1
  // straddle a step by 0.1 s, while at 15.1 s a third step would be due if the cap of 3 did not
  // hold it back.
  const Step steps[] = {{4.9, 1}, {5.1, 2}, {9.9, 2}, {10.1, 3}, {15.1, 3}, {40, 3}};
  double slid = 0;
  for (const Step& s : steps) {
    Hold(true, s.until - slid);
    slid = s.until;
    EXPECT_EQ(drift->driftMultiplier, s.multiplier) << "after " << s.until << " s";
  }
  EXPECT_NEAR(drift->currentDriftPoints, 40 * 500, 1) << "the points keep running at the cap";
}

TEST_F(DriftPointControllerTest, ADriftIsBankedWithItsMultiplierAfterTheQuietTime) {
  Glide(30);
  Hold(true, 12);  // multiplier 3, 6000 raw points
  ASSERT_EQ(drift->driftMultiplier, 3);
  Hold(false, 2.9);
  EXPECT_EQ(drift->totalDriftPoints, 0) << "still waiting";
  EXPECT_FALSE(drift->countedLastDrift);
  // The quiet time now totals 3.1 s, past the point of banking: 6000 raw points times 3 make
  // 18000.
  Hold(false, 0.2);
  EXPECT_EQ(drift->totalDriftPoints, 18000);
  EXPECT_NEAR(drift->bestDrift, 18000, 3);
  EXPECT_NEAR(drift->longestDrift, 12, 0.001);
  EXPECT_EQ(Statuses("+ 18,000"), 1);
  EXPECT_TRUE(drift->countedLastDrift);
  EXPECT_EQ(drift->driftMultiplier, 1);
  EXPECT_EQ(drift->currentDriftPoints, 0);
  EXPECT_EQ(drift->currentDriftTime, 0);
  Hold(false, 5);
  EXPECT_EQ(drift->totalDriftPoints, 18000) << "banked once";
}

TEST_F(DriftPointControllerTest, SlidingAgainBeforeTheQuietTimeEndsContinuesTheSameDrift) {
  Glide(30);
  Hold(true, 4);
  Hold(false, 2);
  // The 2 s gap is shorter than the quiet time, so 4 + 2 s of sliding count as one drift: 3000 raw
  // points, banked below as 6000 with the multiplier at 2.
  Hold(true, 2);  // 6 s of sliding in all: the multiplier has stepped
  EXPECT_EQ(drift->driftMultiplier, 2);
  EXPECT_NEAR(drift->currentDriftPoints, 3000, 1);
  Hold(false, 3.1);
  EXPECT_EQ(drift->totalDriftPoints, 6000);
}

TEST_F(DriftPointControllerTest, AHardImpactLosesTheDriftAndASoftOneOrASecondWithinASecondDoesNot) {
  Glide(30);
  Hold(true, 2);
  drift->Hit(4);
  EXPECT_NEAR(drift->currentDriftPoints, 1000, 1) << "4 m/s leaves the drift alone";
  // Waits out the one-second pause between impacts, so the next hit cannot be ignored on account
  // of the soft one.
  Hold(true, 1.1);
  drift->Hit(5);
  EXPECT_EQ(drift->currentDriftPoints, 0);
  EXPECT_EQ(drift->currentDriftTime, 0);
  EXPECT_EQ(Statuses("Drift Failed!"), 1);
  Hold(true, 0.5);
  drift->Hit(20);  // within a second of the last impact considered: ignored
  Hold(true, 0.02);
  EXPECT_GT(drift->currentDriftPoints, 0);
  EXPECT_EQ(Statuses("Drift Failed!"), 1);

  // A lost drift is never banked: the quiet time passes on what came after it only.
  drift->currentDriftPoints = 0;
  drift->currentDriftTime = 0;
  // With the later points cleared by hand, anything banked after this wait could only come from
  // the lost drift.
  Hold(false, 4);
  EXPECT_EQ(drift->totalDriftPoints, 0);
  EXPECT_TRUE(drift->countedLastDrift);
}

TEST_F(DriftPointControllerTest, TheDriftRunningAtTheFinishIsBankedOnce) {
  Glide(30);
  Hold(true, 2);
  stats->finishedRace = true;
  Hold(true, 0.02);
  const float banked = drift->totalDriftPoints;
  // Two seconds give 1000 points and the single frame after the finish 500 * 0.02 = 10 more, at a
  // multiplier of 1.
  EXPECT_NEAR(banked, 1010, 1);
  Hold(true, 2);
  Hold(false, 4);
  EXPECT_NEAR(drift->totalDriftPoints, banked + 1000, 1) << "later sliding banks as usual";
  EXPECT_TRUE(drift->countedFinalDrift);
}

TEST_F(DriftPointControllerTest, AMotorbikeNeverScores) {
  engine::SceneObject* bike = Create("Bike");
  // The bike controller goes on before the scorer, and no frame runs before the check, so the
  // scorer has to be off as soon as it is added.
  bike->AddComponent<Motorbike_Controller>();
  auto* scorer = bike->AddComponent<DriftPointController>();
  EXPECT_FALSE(scorer->enabled());
}

}  // namespace
