/*
 * Races three buses for one lap under scripted drivers and checks what the replay manager records
 * and how it plays back. The fixture builds the race, the cinematic camera and the replay screen,
 * and RaceToTheEnd then leaves a finished recording for most tests to play. PoseLog samples each
 * racer separately during the same steps, giving playback something to be compared with. A frame
 * lasts one physics step, so at normal speed each RunFrames(1) moves CurrentFrame by one, and the
 * tests can name exact frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/EventLog.h"
#include "engine/core/Time.h"
#include "effects/Skidmark.h"
#include "engine/ui/Image.h"
#include "race/RaceFlowScene.h"
#include "replay/ReplayManager.h"
#include "support/GameTest.h"

namespace {

using RaceType = RaceManager::RaceType;
using RaceState = RaceManager::RaceState;
using ReplayState = ReplayManager::ReplayState;

// What each racer's pose was at every physics step of the recording, taken on its own.
class PoseLog : public engine::Component {
 public:
  std::vector<engine::Vec3> positions;
  std::vector<engine::Quat> rotations;

 protected:
  void OnPhysicsStep() override {
    // Sampling follows the replay manager's own Recording state, so entry i here belongs to
    // recorded frame i. Steps before the start and after the finish add nothing.
    const ReplayManager* replay = ReplayManager::instance.get();
    if (!replay || replay->replayState != ReplayState::Recording) return;
    positions.push_back(transform().position());
    rotations.push_back(transform().rotation());
  }
};

// Zero for equal orientations, growing as they part: a 90 degree difference has a dot product of
// cos 45 = 0.707 and gives 0.293. The absolute value is needed because q and -q are the same
// rotation.
float Turn(engine::Quat a, engine::Quat b) { return 1 - std::abs(glm::dot(a, b)); }

class ReplayTest : public testing_support::GameTest {
 protected:
  ReplayTest() {
    SetFrameTime(0.02f);  // one physics step a frame
    // Member initialisers run before this body, so the log already exists here, and it is current
    // before the race is built.
    engine::EventLog::SetCurrent(events.get());
    race.Build(scene(), 3, RaceType::Circuit, 1);
    race.manager->totalLaps = 1;
    replay = race.manager->object().AddComponent<ReplayManager>();
    engine::SceneObject* cinematic = Create("Cinematic Camera");
    race.cameras->cinematicCamera = cinematic->AddComponent<engine::Camera>();
    race.cameras->cameraList.push_back(race.cameras->cinematicCamera);
    // The HUD's replay screen: its panel, its progress bar and the fade.
    replayPanel = Create("Replay Panel", &race.hud->object());
    race.hud->replayPanel = replayPanel;
    race.hud->progressBar = Create("Progress Bar", replayPanel)->AddComponent<engine::ui::Image>();
    race.hud->replaySpeedText = Create("Speed", replayPanel)->AddComponent<engine::ui::Text>();
    race.hud->screenFade = Create("Screen Fade", &race.hud->object())->AddComponent<engine::ui::Image>();
    // With the fade starting clear and the opening fade off, opacity seen later comes from the
    // replay.
    race.hud->screenFade->color.a = 0;
    race.hud->fadeOnStart = false;
  }
  // The current log is a plain pointer to one that `events` owns. It is unset here because the
  // members are destroyed right after this body, and the engine in the base class only after them.
  ~ReplayTest() override { engine::EventLog::SetCurrent(nullptr); }

  // Races one lap to the end: every racer driven along the route at its own speed.
  void RaceToTheEnd() {
    RunFrames(1);
    race.AddDrivers(scene(), {{"Player Bus Driver", 24}, {"Coach", 21}, {"Minibus", 19}});
    // The logs have to be in place before recording starts; one added late would have its entries
    // shifted against the recorded frames.
    for (Statistics* racer : race.Racers(scene())) racer->object().AddComponent<PoseLog>();
    RunSeconds(40);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(race.manager->raceCompleted);
    // Playback moves the buses now; the scripted drivers would fight it.
    for (auto* driver : scene().FindComponents<race_test::RouteDriver>()) driver->SetEnabled(false);
  }

  // Time of the first event of this kind, or -1 when none was logged.
  double EventTime(const std::string& kind) const {
    for (const nlohmann::json& event : events->Events()) {
      if (event["event"] == kind) return event["t"].get<double>();
    }
    return -1;
  }

  std::unique_ptr<engine::EventLog> events = std::make_unique<engine::EventLog>();
  race_test::RaceScene race;
  ReplayManager* replay = nullptr;
  engine::SceneObject* replayPanel = nullptr;
};

TEST_F(ReplayTest, TheRecordingHoldsOneFramePerRacerForEveryPhysicsStepRaced) {
  RaceToTheEnd();
  EXPECT_EQ(replay->replayState, ReplayState::NONE);
  const double raced = EventTime("replayRecorded") - EventTime("raceStart");
  // Rounded, not truncated: 12 s of racing at 0.02 s a step is 600 frames, even if the division
  // comes out as 599.9999.
  EXPECT_EQ(replay->TotalFrames, static_cast<int>(std::lround(raced / engine::Time::kPhysicsStep)));
  ASSERT_EQ(replay->racers.size(), 3u);
  for (const ReplayManager::Racer& racer : replay->racers) {
    EXPECT_EQ(racer.vehicleState.size(), static_cast<size_t>(replay->TotalFrames));
    EXPECT_EQ(racer.racer->GetComponent<PoseLog>()->positions.size(), static_cast<size_t>(replay->TotalFrames));
  }
  // The race goes on behind the results without adding to the recording.
  RunSeconds(2);
  EXPECT_EQ(replay->GetTotalFrames(), replay->TotalFrames);
}

TEST_F(ReplayTest, PlayingAtNormalSpeedPutsEveryRacerAtItsRecordedPoseEveryFrame) {
  RaceToTheEnd();
  RunSeconds(3);
  ASSERT_EQ(race.manager->_raceState, RaceState::Complete);
  replay->ViewReplay();
  EXPECT_EQ(race.manager->_raceState, RaceState::Replay);
  EXPECT_TRUE(race.cameras->cinematicCamera->enabled());
  EXPECT_FALSE(race.cameras->playerCamera->enabled());
  EXPECT_TRUE(replayPanel->activeSelf());

  // Viewing starts at frame 0 and the first step shows frame 1. The loop stops at TotalFrames - 2
  // because reaching TotalFrames - 1 starts the replay over: of 1500 frames it checks 1 to 1498,
  // and the next step would show 0.
  for (int step = 1; step < replay->TotalFrames - 1; ++step) {
    RunFrames(1);
    ASSERT_EQ(replay->CurrentFrame, step);
    for (const ReplayManager::Racer& racer : replay->racers) {
      const PoseLog& log = *racer.racer->GetComponent<PoseLog>();
      const engine::Transform& pose = racer.racer->transform();
      ASSERT_LE(glm::length(pose.position() - log.positions[static_cast<size_t>(step)]), 0.001f) << step;
      ASSERT_LE(Turn(pose.rotation(), log.rotations[static_cast<size_t>(step)]), 1e-6f) << step;
    }
  }
  EXPECT_NEAR(race.hud->progressBar->fillAmount(), replay->ReplayPercent, 1e-6f);
  EXPECT_GT(replay->ReplayPercent, 0.99f);
}

TEST_F(ReplayTest, SpeedsPauseAndTheEndsMoveTheFrameAsTheReplayRulesSay) {
  RaceToTheEnd();
  replay->ViewReplay();
  const int last = replay->TotalFrames;
  struct Case {
    const char* what;
    int from;
    std::vector<int> presses;  // speeds pressed in turn; 0 is the pause button
    int steps;
    std::vector<int> frames;   // the frame after each step
    int speedAfter;
    const char* speedShown;
  };
  // Pressing the speed already in use goes back to 1. A rewind from 6 falls to 2, turns, and
  // climbs to 3 and 4. At -5 from frame 4 the sum is -1, which is held at 0. At x2 from last - 3
  // the step reaches last - 1 and so restarts at 0, then moves by two to 2 and by one to 3.
  const Case cases[] = {
      {"normal", 10, {}, 3, {11, 12, 13}, 1, ""},
      {"double", 10, {2}, 3, {12, 14, 16}, 2, "x2"},
      {"double pressed twice is normal", 10, {2, 2}, 2, {11, 12}, 1, ""},
      {"rewind to the start turns forward", 6, {-1}, 6, {5, 4, 3, 2, 3, 4}, 1, ""},
      {"rewinding", 30, {-1}, 2, {29, 28}, -1, "REWIND x1"},
      {"a fast rewind stops at the first frame", 4, {-5}, 2, {0, 1}, 1, ""},
      {"paused", 10, {0}, 3, {10, 10, 10}, 0, "PAUSED"},
      {"paused twice plays on", 10, {0, 0}, 2, {11, 12}, 1, ""},
      // Starting over lands on the first frames, where any speed turns normal.
      {"past the end starts over", last - 3, {2}, 3, {0, 2, 3}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one running replay, so each resets what the one before left. After "paused"
    // the speed and the time scale are both 0, which would freeze the next case.
    replay->CurrentFrame = c.from;
    replay->PlaybackSpeed = 1;
    engine::Time::SetTimeScale(1);
    for (int press : c.presses) {
      if (press == 0) replay->PauseReplay();
      else replay->AdjustPlaybackSpeed(press);
    }
    std::vector<int> frames;
    for (int k = 0; k < c.steps; ++k) {
      RunFrames(1);
      frames.push_back(replay->CurrentFrame);
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(replay->PlaybackSpeed, c.speedAfter);
    // Only a pause stops the clock. Doubling and rewinding change how many frames a step covers
    // and leave the time scale at 1.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.speedAfter == 0 ? 0.0f : 1.0f);
    // The replay screen says how it runs.
    RunFrames(1);
    // Read one frame later, so the screen has had a frame to show the final speed. That extra
    // frame changes no case's speed; "rewinding", for one, just goes from 28 to 27.
    EXPECT_EQ(race.hud->replaySpeedText->text, c.speedShown);
  }
}

TEST_F(ReplayTest, RunningPastTheEndFadesInFromBlack) {
  RaceToTheEnd();
  replay->ViewReplay();
  // Two steps short of the restart: with 1500 frames this is 1497, the first step shows 1498 with
  // no fade, and the second lands on 0 with the screen nearly black.
  replay->CurrentFrame = replay->TotalFrames - 3;
  RunFrames(1);
  EXPECT_EQ(race.hud->screenFade->color.a, 0.0f);
  RunFrames(1);
  EXPECT_EQ(replay->CurrentFrame, 0);
  EXPECT_GT(race.hud->screenFade->color.a, 0.9f);
  RunSeconds(4);
  EXPECT_LE(race.hud->screenFade->color.a, 0.0f);
}

TEST_F(ReplayTest, TyreMarksAreClearedWhenTheReplayStartsFromTheTopOrStartsOver) {
  auto* marks = Create("Skidmarks")->AddComponent<Skidmark>();
  RaceToTheEnd();
  // Lays two points 2 units apart, the first with no predecessor (-1) and the second joined to it,
  // and returns the index of the joined section.
  auto layMark = [&] {
    const int first = marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, 1, -1);
    return marks->AddSkidMark({0, 0, 2}, {0, 1, 0}, 1, first);
  };
  struct Case {
    const char* what;
    int from;
    bool fromView;  // started by viewing the replay, else by running past its end
    bool cleared;
  };
  // The order matters: the last case calls no ViewReplay and relies on the replay the earlier ones
  // left playing.
  const Case cases[] = {
      {"a first viewing", 0, true, true},
      {"a second viewing from where the last one stopped", 40, true, false},
      {"running past the end", -3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int section = layMark();
    // The mark must be visible beforehand, or finding it at zero opacity would prove nothing.
    ASSERT_GT(marks->Opacity(section), 0.0f);
    // A negative start counts back from the end, so -3 of 1500 is 1497, from where two frames
    // reach the restart.
    replay->CurrentFrame = c.from < 0 ? replay->TotalFrames + c.from : c.from;
    if (c.fromView) replay->ViewReplay();
    else RunFrames(2);
    EXPECT_EQ(marks->Opacity(section) == 0.0f, c.cleared);
  }
}

TEST_F(ReplayTest, ExitReturnsToTheResultsWithTimeRunningAndTheBusesStillReplaying) {
  RaceToTheEnd();
  RunSeconds(3);
  replay->ViewReplay();
  RunFrames(20);
  replay->PauseReplay();
  RunFrames(5);
  // Leaving while paused makes the test stricter: speed and time scale are both 0 here, so
  // ExitReplay has to restore them.
  replay->ExitReplay();
  EXPECT_EQ(race.manager->_raceState, RaceState::Complete);
  EXPECT_TRUE(race.hud->raceCompletePanel->activeSelf());
  EXPECT_FALSE(replayPanel->activeSelf());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(replay->PlaybackSpeed, 1);
  EXPECT_EQ(replay->replayState, ReplayState::Playing);
  const int at = replay->CurrentFrame;
  RunFrames(3);
  EXPECT_EQ(replay->CurrentFrame, at + 3);
  // The race's results stand as the race left them.
  for (Statistics* racer : race.Racers(scene())) EXPECT_TRUE(racer->finishedRace);
}

TEST_F(ReplayTest, AutomaticReplayRunsBehindTheResultsOnlyWithARecording) {
  struct Case {
    bool enableReplay;
    ReplayState after;
  };
  for (const Case c : {Case{true, ReplayState::Playing}, Case{false, ReplayState::NONE}}) {
    SCOPED_TRACE(c.enableReplay);
    // Each round needs a fresh race, since the fixture's constructor ran only once. The new scene
    // comes first, then `race` drops its pointers into the old one, and the new log is made
    // current before building because assigning `events` destroyed the previous log.
    engine().NewScene("Test");
    race = {};
    events = std::make_unique<engine::EventLog>();
    engine::EventLog::SetCurrent(events.get());
    race.Build(scene(), 3, RaceType::Circuit, 1);
    race.manager->totalLaps = 1;
    race.manager->autoStartReplay = true;
    // autoStartReplay is on in both rounds, so this flag alone decides between Playing and NONE.
    race.manager->enableReplay = c.enableReplay;
    replay = race.manager->object().AddComponent<ReplayManager>();
    RaceToTheEnd();
    RunSeconds(3.1);
    EXPECT_EQ(race.manager->_raceState, RaceState::Complete);
    EXPECT_EQ(replay->replayState, c.after);
    if (c.enableReplay) {
      const int at = replay->CurrentFrame;
      RunFrames(2);
      EXPECT_EQ(replay->CurrentFrame, at + 2);
    }
  }
}

TEST_F(ReplayTest, ThePlayersKnockOutEndsTheRecordingWhileTheOthersRaceOn) {
  RunFrames(1);
  race.AddDrivers(scene(), {{"Player Bus Driver", 24}, {"Coach", 21}, {"Minibus", 19}});
  RunSeconds(15);
  ASSERT_EQ(replay->replayState, ReplayState::Recording);
  race.manager->KnockoutRacer(race.Player(scene()));
  // No frame runs between the knockout and this check, so the recording must end within the
  // KnockoutRacer call itself.
  EXPECT_EQ(replay->replayState, ReplayState::NONE);
  const int frames = replay->TotalFrames;
  // Fifteen seconds are about 750 steps; the low bound leaves room for the time before the start.
  EXPECT_GT(frames, 100);
  RunSeconds(2);
  EXPECT_EQ(replay->GetTotalFrames(), frames);
  EXPECT_FALSE(race.manager->raceCompleted);
}

TEST_F(ReplayTest, ViewingWithoutARecordingChangesNothing) {
  RunFrames(1);
  replay->ViewReplay();
  EXPECT_EQ(replay->replayState, ReplayState::NONE);
  EXPECT_NE(race.manager->_raceState, RaceState::Replay);
}

}  // namespace
