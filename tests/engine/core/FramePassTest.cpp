#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "support/EngineTest.h"

// The frame passes visit only the components whose class has the pass's hook. What they
// visit, and in what order, must stay what a walk over every component gives: started,
// active and enabled at the moment its turn comes, in type order and then the order of
// adding. These cases change the scene from inside the passes.

namespace {

using engine::Component;
using engine::SceneObject;
using testing_support::EngineTest;

// Every per-frame hook writes "<label>.<hook>" and then runs what the test put there.
class Scripted : public Component {
 public:
  std::string label = "s";
  std::vector<std::string>* journal = nullptr;
  std::function<void()> onStep, onUpdate, onLate;

  static void Describe(engine::TypeBuilder<Scripted>&) {}

 private:
  void Note(const char* hook, const std::function<void()>& then) {
    if (journal) journal->push_back(label + "." + hook);
    if (!then) return;
    const std::function<void()> run = then;  // it may replace itself
    run();
  }
  void OnPhysicsStep() override { Note("step", onStep); }
  void OnUpdate() override { Note("update", onUpdate); }
  void OnLateUpdate() override { Note("late", onLate); }
};

class EarlyScripted : public Scripted {
 public:
  static void Describe(engine::TypeBuilder<EarlyScripted>& type) { type.Order(-10); }
};

// Only an update hook, declared in a class further down.
class UpdateOnlyBase : public Component {};
class UpdateOnly : public UpdateOnlyBase {
 public:
  std::string label = "u";
  std::vector<std::string>* journal = nullptr;

 protected:
  void OnUpdate() override {
    if (journal) journal->push_back(label + ".update");
  }
};

// No per-frame hook at all: the passes learn that and stop visiting it.
class Quiet : public Component {
 public:
  int starts = 0;

 protected:
  void OnStart() override { ++starts; }
};

class FramePassTest : public EngineTest {
 protected:
  FramePassTest() {
    engine::Registry::Global().Add<Scripted>("TestScripted");
    engine::Registry::Global().Add<EarlyScripted>("TestEarlyScripted");
    SetFrameTime(0.02f);  // one physics step a frame
  }

  template <class T = Scripted>
  T* Add(SceneObject* object, const std::string& label) {
    auto* c = object->AddComponent<T>();
    c->label = label;
    c->journal = &journal;
    return c;
  }
  // One frame's journal.
  std::vector<std::string> Frame() {
    journal.clear();
    RunFrames(1);
    return journal;
  }
  std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

TEST_F(FramePassTest, ComponentsWithoutAHookAreLeftOutAndTheRestKeepTheirOrder) {
  SceneObject* a = Create("A");
  SceneObject* b = Create("B");
  Quiet* quiet = a->AddComponent<Quiet>();
  Add(a, "a1");
  Add<UpdateOnly>(b, "u");
  b->AddComponent<Quiet>();
  Add(b, "b1");
  Add<EarlyScripted>(b, "early");
  RunFrames(1);  // starts, and the passes find who has no hook
  EXPECT_EQ(quiet->starts, 1);
  EXPECT_EQ(Frame(), (Journal{"early.step", "a1.step", "b1.step", "early.update", "a1.update", "u.update", "b1.update",
                              "early.late", "a1.late", "b1.late"}));
  EXPECT_EQ(Frame(), (Journal{"early.step", "a1.step", "b1.step", "early.update", "a1.update", "u.update", "b1.update",
                              "early.late", "a1.late", "b1.late"}))
      << "the same every frame";

  // Later additions take their places by type order, then the order of adding, between the
  // components already known to have no hook.
  a->AddComponent<Quiet>();
  Add(a, "a2");
  Add<EarlyScripted>(a, "early2");
  RunFrames(1);  // they start
  EXPECT_EQ(Frame(), (Journal{"early.step", "early2.step", "a1.step", "b1.step", "a2.step", "early.update",
                              "early2.update", "a1.update", "u.update", "b1.update", "a2.update", "early.late",
                              "early2.late", "a1.late", "b1.late", "a2.late"}));
}

TEST_F(FramePassTest, ChangesMadeDuringAPassTakeEffectWhereTheWalkWouldSeeThem) {
  SceneObject* a = Create("A");
  SceneObject* b = Create("B");
  SceneObject* c = Create("C");
  Scripted* a1 = Add(a, "a1");
  Add(b, "b1");
  Scripted* c1 = Add(c, "c1");
  Scripted* c2 = Add(c, "c2");
  RunFrames(1);
  c2->SetEnabled(false);
  ASSERT_EQ(Frame(), (Journal{"a1.step", "b1.step", "c1.step", "a1.update", "b1.update", "c1.update", "a1.late", "b1.late",
                              "c1.late"}));

  // In a1's update: a component is added (it waits for its start), one later in the order is
  // destroyed, an object later in the order is deactivated, and a started component later in
  // the order is enabled again (it runs in this very pass).
  Scripted* added = nullptr;
  a1->onUpdate = [&] {
    a1->onUpdate = nullptr;
    added = Add(a, "new");
    scene().Destroy(c1);
    b->SetActive(false);
    c2->SetEnabled(true);
  };
  EXPECT_EQ(Frame(), (Journal{"a1.step", "b1.step", "c1.step", "a1.update", "c2.update", "a1.late", "c2.late"}));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Frame(), (Journal{"a1.step", "c2.step", "new.step", "a1.update", "c2.update", "new.update", "a1.late",
                              "c2.late", "new.late"}));

  // Back on: the object's component runs again from the next pass on, in its old place.
  c2->onStep = [&] { b->SetActive(true); };
  EXPECT_EQ(Frame(), (Journal{"a1.step", "c2.step", "new.step", "a1.update", "b1.update", "c2.update", "new.update",
                              "a1.late", "b1.late", "c2.late", "new.late"}));
}

TEST_F(FramePassTest, AComponentThatRanEarlierInThePassIsSkippedFromThenOn) {
  SceneObject* a = Create("A");
  SceneObject* b = Create("B");
  Scripted* a1 = Add(a, "a1");
  Scripted* b1 = Add(b, "b1");
  RunFrames(1);
  // b1 disables a1 after a1's update and destroys its own object after its late update.
  b1->onUpdate = [&] {
    b1->onUpdate = nullptr;
    a1->SetEnabled(false);
  };
  b1->onLate = [&] { scene().Destroy(b); };
  EXPECT_EQ(Frame(), (Journal{"a1.step", "b1.step", "a1.update", "b1.update", "b1.late"}));
  EXPECT_EQ(Frame(), Journal{}) << "a1 disabled, b gone";
  a1->SetEnabled(true);
  EXPECT_EQ(Frame(), (Journal{"a1.step", "a1.update", "a1.late"}));
}

TEST_F(FramePassTest, DeactivatingAndReactivatingBeforeItsTurnStillRunsIt) {
  SceneObject* a = Create("A");
  SceneObject* parent = Create("Parent");
  SceneObject* child = Create("Child", parent);
  Scripted* a1 = Add(a, "a1");
  Add(child, "c");
  RunFrames(1);
  a1->onUpdate = [&] {
    a1->onUpdate = nullptr;
    parent->SetActive(false);
    parent->SetActive(true);
  };
  a1->onLate = [&] {
    a1->onLate = nullptr;
    parent->SetActive(false);
  };
  EXPECT_EQ(Frame(), (Journal{"a1.step", "c.step", "a1.update", "c.update", "a1.late"}));
  EXPECT_EQ(Frame(), (Journal{"a1.step", "a1.update", "a1.late"}));
}

TEST_F(FramePassTest, WakingDuringAPassRunsOnlyThoseWhoseTurnIsStillToCome) {
  SceneObject* a = Create("A");
  SceneObject* b = Create("B");
  SceneObject* c = Create("C");
  SceneObject* parent = Create("D");
  SceneObject* child = Create("Child", parent);
  Scripted* a1 = Add(a, "a1");
  Scripted* b1 = Add(b, "b1");
  Scripted* c1 = Add(c, "c1");
  Add(child, "d1");
  Scripted* e1 = Add(Create("E"), "e1");
  RunFrames(1);
  a1->SetEnabled(false);
  c1->SetEnabled(false);
  parent->SetActive(false);
  ASSERT_EQ(Frame(), (Journal{"b1.step", "e1.step", "b1.update", "e1.update", "b1.late", "e1.late"}));
  ASSERT_EQ(Frame(), (Journal{"b1.step", "e1.step", "b1.update", "e1.update", "b1.late", "e1.late"})) << "idle a while";

  // From b1's update: a1 (before b1) is enabled, c1 (after it) too, and d1's parent is
  // activated; e1 must still run once, after them.
  b1->onUpdate = [&] {
    b1->onUpdate = nullptr;
    a1->SetEnabled(true);
    c1->SetEnabled(true);
    parent->SetActive(true);
  };
  EXPECT_EQ(Frame(), (Journal{"b1.step", "e1.step", "b1.update", "c1.update", "d1.update", "e1.update", "a1.late",
                              "b1.late", "c1.late", "d1.late", "e1.late"}));
  EXPECT_EQ(Frame(), (Journal{"a1.step", "b1.step", "c1.step", "d1.step", "e1.step", "a1.update", "b1.update",
                              "c1.update", "d1.update", "e1.update", "a1.late", "b1.late", "c1.late", "d1.late",
                              "e1.late"}));

  // Off and on again within one pass, from a component after them: nothing repeats.
  e1->onStep = [&] {
    e1->onStep = nullptr;
    b1->SetEnabled(false);
    b1->SetEnabled(true);
    a1->SetEnabled(false);
  };
  e1->onUpdate = [&] {
    e1->onUpdate = nullptr;
    a1->SetEnabled(true);
  };
  EXPECT_EQ(Frame(), (Journal{"a1.step", "b1.step", "c1.step", "d1.step", "e1.step", "b1.update", "c1.update",
                              "d1.update", "e1.update", "a1.late", "b1.late", "c1.late", "d1.late", "e1.late"}));
}

TEST_F(FramePassTest, DestroyedHooklessComponentsAndObjectsLeaveTheOthersInPlace) {
  SceneObject* a = Create("A");
  SceneObject* b = Create("B");
  Quiet* quiet = a->AddComponent<Quiet>();
  Add(a, "a1");
  b->AddComponent<Quiet>();
  Add(b, "b1");
  RunFrames(2);
  scene().Destroy(quiet);
  scene().Destroy(b);
  RunFrames(1);  // freed at the end of this frame
  Add(a, "a2");
  RunFrames(1);
  EXPECT_EQ(Frame(), (Journal{"a1.step", "a2.step", "a1.update", "a2.update", "a1.late", "a2.late"}));
}

}  // namespace
