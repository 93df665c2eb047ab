/*
 * Runs coroutine sequences and calls by name on a component, and checks the exact frame on which
 * each step happens. The Timeline component writes a label and the current frame number for each
 * step, and the tests compare that list after running simulated time. The fixture uses up frame 1
 * to start the component, so a wait of s seconds begun there ends on frame 1 + 60 * s. Changing
 * the frame rate or the frames run by the fixture would shift the expected numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "support/EngineTest.h"

namespace {

using engine::Component;
using engine::NextFrame;
using engine::Sequence;
using engine::Time;
using engine::WaitRealSeconds;
using engine::WaitSeconds;
using testing_support::EngineTest;

// Runs the little sequences of these tests and notes the frame of every step.
class Timeline : public Component {
 public:
  std::vector<std::string> steps;
  int calls = 0;

  // Invoke finds methods by the names given here. Named is registered with a parameter on purpose,
  // to have a method that exists but cannot be invoked.
  static void Describe(engine::TypeBuilder<Timeline>& type) {
    type.Method("Ping", &Timeline::Ping);
    type.Method("Named", &Timeline::Named);
  }
  void Ping() { Note("ping"); }
  void Named(std::string) {}

  void Note(const std::string& what) { steps.push_back(what + "@" + std::to_string(Time::frameCount())); }

  // "begin" is noted inside StartSequence, before the first wait. Each number follows its wait, so
  // 3 appears a second after the start, not at once.
  Sequence Countdown() {
    Note("begin");
    for (int n = 3; n > 0; --n) {
      co_await WaitSeconds{1};
      Note(std::to_string(n));
    }
  }
  Sequence RealTime() {
    co_await WaitRealSeconds{0.5f};
    Note("real");
  }
  Sequence Frames() {
    co_await NextFrame{};
    Note("next");
    co_await NextFrame{};
    Note("next");
  }
  Sequence Child() {
    co_await WaitSeconds{0.5f};
    Note("child");
  }
  // Awaiting a child holds the parent until the child ends, and the parent goes on in that same
  // frame: child and after-child both land on frame 31.
  Sequence Parent() {
    Note("parent");
    co_await Child();
    Note("after-child");
    co_await Child();
    Note("done");
  }
};

class SequenceTest : public EngineTest {
 protected:
  SequenceTest() {
    engine::Registry::Global().Add<Timeline>("TestTimeline");
    timeline = Create("T")->AddComponent<Timeline>();
    RunFrames(1);  // frame 1: started
  }
  Timeline* timeline = nullptr;
};

TEST_F(SequenceTest, ScaledWaitsResumeOnTheFrameTheTimeIsUp) {
  timeline->StartSequence(timeline->Countdown());
  RunSeconds(3);
  // Started in frame 1; at 60 frames per second each second is exactly 60 frames later.
  EXPECT_EQ(timeline->steps, (std::vector<std::string>{"begin@1", "3@61", "2@121", "1@181"}));
}

TEST_F(SequenceTest, PauseFreezesScaledWaitsButNotRealTimeOnes) {
  timeline->StartSequence(timeline->Countdown());
  timeline->StartSequence(timeline->RealTime());
  // Set after both sequences have begun waiting, so the change must reach waits already under way.
  Time::SetTimeScale(0);
  RunSeconds(5);
  EXPECT_EQ(timeline->steps, (std::vector<std::string>{"begin@1", "real@31"}));
  Time::SetTimeScale(1);
  RunSeconds(1);
  // Five paused seconds take 300 frames, up to 301. The one-second wait has not advanced by then
  // and needs 60 more, which gives 361.
  EXPECT_EQ(timeline->steps.back(), "3@361");
}

TEST_F(SequenceTest, NextFrameAndNestedSequences) {
  timeline->StartSequence(timeline->Frames());
  timeline->StartSequence(timeline->Parent());
  RunSeconds(1.1);
  // Frames is started first but notes nothing before its first wait, so "parent" leads the list.
  EXPECT_EQ(timeline->steps,
            (std::vector<std::string>{"parent@1", "next@2", "next@3", "child@31", "after-child@31", "child@61", "done@61"}));
}

TEST_F(SequenceTest, DeactivationStopsSequencesAndStopSequenceStopsOne) {
  const auto a = timeline->StartSequence(timeline->Countdown());
  timeline->StartSequence(timeline->RealTime());
  timeline->StopSequence(a);
  RunSeconds(1.5);
  EXPECT_EQ(timeline->steps, (std::vector<std::string>{"begin@1", "real@31"}));

  timeline->steps.clear();
  timeline->StartSequence(timeline->Countdown());
  // Switching the object back on must not revive the countdown. Four seconds would be enough for
  // all three of its steps.
  timeline->object().SetActive(false);
  timeline->object().SetActive(true);
  RunSeconds(4);
  EXPECT_EQ(timeline->steps.size(), 1u) << "only the step before the first wait ran";
}

TEST_F(SequenceTest, DestroyingTheOwnerEndsItsSequencesSafely) {
  timeline->StartSequence(timeline->Countdown());
  scene().Destroy(&timeline->object());
  // The first wait would end after one second, so two seconds cover the moment a surviving
  // sequence would resume.
  RunSeconds(2);  // must not touch the freed component
  EXPECT_EQ(scene().Find("T"), nullptr);
}

TEST_F(SequenceTest, DelayedAndRepeatingCallsByName) {
  timeline->Invoke("Ping", 0.5f);
  RunSeconds(1);
  EXPECT_EQ(timeline->steps, (std::vector<std::string>{"ping@31"}));

  timeline->steps.clear();
  timeline->InvokeRepeating("Ping", 0, 0.25f);
  EXPECT_TRUE(timeline->IsInvoking("Ping"));
  // Stops short of the fourth call, due at 0.75 s. The further second after the cancel must add
  // nothing.
  RunSeconds(0.6);
  timeline->CancelInvoke("Ping");
  EXPECT_FALSE(timeline->IsInvoking("Ping"));
  RunSeconds(1);
  EXPECT_EQ(timeline->steps.size(), 3u) << "at 0, 0.25 and 0.5 s";

  timeline->Invoke("Missing", 0);
  timeline->Invoke("Named", 0);  // takes an argument: cannot be called without one
  // One line for the unknown name and one for the method that needs an argument.
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_FALSE(timeline->IsInvoking("Missing"));
}

}  // namespace
