/*
 * Drives one racer's progress tracker by hand on a rectangular circuit and checks what a single
 * frame, or a short run of frames, does to it. The tests write the tracker's progress distance and
 * the racer's position directly, run frames, then read back the distance, completion, speed and
 * target. Most run one frame first, so that start-up is over before they place anything. The
 * statistics record sits on the same object and shares state with the tracker: its finished and
 * knocked-out flags steer completion, and it holds the target object that the tracker moves.
 */
#include "race/ProgressTracker.h"

#include <gtest/gtest.h>

#include "race/RaceFlowScene.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "support/GameTest.h"

namespace {

using engine::Vec3;

class ProgressTrackerTest : public testing_support::GameTest {
 protected:
  ProgressTrackerTest() {
    SetFrameTime(0.02f);
    circuit = race_test::MakeCircuit(scene(), race_test::Rectangle());
    manager = Create("RaceManager")->AddComponent<RaceManager>();
    // With a single lap, the share of the circuit driven is the race completion, so a quarter of
    // the length must read 25.
    manager->totalLaps = 1;
    engine::SceneObject* racer = Create("Racer");
    stats = racer->AddComponent<Statistics>();
    tracker = racer->AddComponent<ProgressTracker>();
  }

  // Puts the racer `behind` units behind the route point at `progress` and runs one frame.
  float OneFrameFrom(float progress, float behind) {
    // Both values are set before the frame, so the returned distance shows exactly one update.
    tracker->progressDistance = progress;
    tracker->transform().SetPosition(circuit->GetRoutePoint(progress - behind).position);
    RunFrames(1);
    return tracker->progressDistance;
  }

  WaypointCircuit* circuit = nullptr;
  RaceManager* manager = nullptr;
  Statistics* stats = nullptr;
  ProgressTracker* tracker = nullptr;
};

TEST_F(ProgressTrackerTest, TheProgressPointCreepsTowardsTheRacerOutsideTheDeadBand) {
  RunFrames(1);  // creation and start-up
  struct Case {
    float behind;  // along the route; negative: the racer is ahead
    bool moves;
  };
  // The dead band is not symmetric: 3 units behind leaves the point alone, while 2 units ahead
  // already moves it. For 8 behind, the gap is about 8 and the point goes from 50 to about 46; for
  // 2 ahead it goes to about 51.
  for (const Case c : {Case{3, false}, Case{8, true}, Case{-2, true}, Case{0.5f, false}}) {
    SCOPED_TRACE(c.behind);
    const float progress = 50;
    const Vec3 racerAt = circuit->GetRoutePoint(progress - c.behind).position;
    // Straight-line distance between the two points, not distance along the route, since the
    // expected step is half of this gap.
    const float gap = glm::length(circuit->GetRoutePoint(progress).position - racerAt);
    const float after = OneFrameFrom(progress, c.behind);
    if (!c.moves) {
      EXPECT_EQ(after, progress);
    } else {
      // Half the distance to the progress point, towards the racer.
      EXPECT_NEAR(after, progress + (c.behind < 0 ? 0.5f : -0.5f) * gap, 1e-3f);
    }
  }
}

TEST_F(ProgressTrackerTest, AStandingRacerOnTheRouteIsConvergedOn) {
  RunFrames(1);
  tracker->progressDistance = 40;
  tracker->transform().SetPosition(circuit->GetRoutePoint(60).position);
  // Larger than any real step, so the first comparison always passes and later ones require steps
  // that never grow.
  float previousStep = 1e9f;
  // Halving the gap of 20 gives 10, 5, 2.5 and so on, leaving about 0.31 after six frames, so
  // twelve are ample. Steps may be zero once the point is inside the dead band, which is why zero
  // is accepted.
  for (int frame = 0; frame < 12; ++frame) {
    const float before = tracker->progressDistance;
    RunFrames(1);
    const float step = tracker->progressDistance - before;
    EXPECT_GE(step, 0);
    EXPECT_LE(step, previousStep);
    previousStep = step;
  }
  EXPECT_NEAR(tracker->progressDistance, 60, 0.5f);
}

TEST_F(ProgressTrackerTest, CompletionIsRoundedToHundredthsWithHalvesToEven) {
  struct Case {
    float completion;
    float stored;
  };
  // Eighths are exact in binary, so 0.125 and 0.375 are true ties at 12.5 and 37.5 hundredths and
  // go to the even neighbours 12 and 38. The negative case mirrors this, and 99.996 rounds up to a
  // full 100.
  const Case cases[] = {{0.125f, 0.12f}, {0.375f, 0.38f}, {12.5f, 12.5f}, {-0.125f, -0.12f}, {99.996f, 100.0f},
                        {33.333f, 33.33f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.completion);
    EXPECT_FLOAT_EQ(ProgressTracker::RoundCompletion(c.completion), c.stored);
  }
}

TEST_F(ProgressTrackerTest, CompletionFollowsProgressIsFullWhenFinishedAndFrozenWhenKnockedOut) {
  RunFrames(1);
  const float length = circuit->Length();
  tracker->transform().SetPosition(circuit->GetRoutePoint(length / 4).position);
  // Matching the racer's position keeps the gap at zero, so no creep disturbs the expected 25
  // percent.
  tracker->progressDistance = length / 4;
  RunFrames(1);
  EXPECT_NEAR(tracker->raceCompletion, 25.0f, 0.02f);

  stats->knockedOut = true;
  const float frozen = tracker->raceCompletion;
  // The jump ahead makes the tracker advance, proving that only the completion is frozen, not the
  // progress distance.
  tracker->transform().SetPosition(circuit->GetRoutePoint(length / 2).position);
  RunFrames(30);
  EXPECT_EQ(tracker->raceCompletion, frozen);
  EXPECT_GT(tracker->progressDistance, length / 4 + 10);

  // The knocked-out flag is still set here, so this also shows that finishing takes precedence
  // over the freeze.
  stats->finishedRace = true;
  RunFrames(1);
  EXPECT_EQ(tracker->raceCompletion, 100.0f);
}

TEST_F(ProgressTrackerTest, APausedFrameKeepsTheSpeedButStillMovesTheTarget) {
  RunFrames(1);
  tracker->transform().SetPosition(circuit->GetRoutePoint(30).position);
  RunFrames(5);
  const float speed = tracker->speed;
  // The racer stays near 30, so the point is far ahead of it and must creep back even in a frame
  // of zero length.
  tracker->progressDistance = 80;
  engine::Time::SetTimeScale(0);
  RunFrames(1);
  engine::Time::SetTimeScale(1);
  EXPECT_EQ(tracker->speed, speed);
  EXPECT_LT(tracker->progressDistance, 80);  // still creeping back towards the racer
  // The target is expected 20 units plus a tenth of the speed ahead of 80, the distance before
  // this frame's creep, not of the reduced value left afterwards.
  const Vec3 expected = circuit->GetRoutePoint(80 + 20 + 0.1f * speed).position;
  EXPECT_NEAR(glm::length(stats->target->transform().position() - expected), 0, 1e-3f);
}

TEST_F(ProgressTrackerTest, TheTargetIsNamedAfterTheRacerAndGoesWithIt) {
  // Set before the first frame, because the target takes its name from the racer during start-up.
  stats->racerDetails.racerName = "Ann";
  RunFrames(1);
  ASSERT_TRUE(stats->target);
  EXPECT_EQ(stats->target->name, "Ann Progress Tracker");
  // A separate reference is needed because the statistics record is destroyed together with the
  // racer; it turns false once the target is gone. The raw tracker and stats pointers must not be
  // used after the destroy.
  engine::Ref<engine::SceneObject> target = stats->target;
  scene().Destroy(&tracker->object());
  RunFrames(1);
  EXPECT_FALSE(target);
}

}  // namespace
