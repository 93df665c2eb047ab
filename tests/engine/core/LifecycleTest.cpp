/*
 * Drives a scene through whole frames and checks when component hooks run, what searches return
 * and which changes move the scene's revision counters. Recorder components append each hook call
 * to one journal vector in the fixture, so an expected sequence is a plain vector comparison. The
 * usual path is to build objects, clear the journal of set-up entries, change a flag or run
 * frames, and compare. Components write through a raw pointer that is set only after they are
 * added, so hooks that run inside the add leave no entry. Several tests walk a table of steps over
 * the same objects, where each row depends on the rows before it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "support/EngineTest.h"

namespace {

using engine::Component;
using engine::SceneObject;
using testing_support::EngineTest;

// Writes every hook call into a shared journal as "<name>.<hook>".
class Recorder : public Component {
 public:
  std::string label = "r";
  // Not owned. While it is null the hooks still run but record nothing.
  std::vector<std::string>* journal = nullptr;

  static void Describe(engine::TypeBuilder<Recorder>&) {}

 protected:
  // Reads the label at the moment of the call, so "c" with "start" gives "c.start", and a later
  // change of label affects only later entries.
  void Note(const char* hook) {
    if (journal) journal->push_back(label + "." + hook);
  }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnPhysicsStep() override { Note("step"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

// Shares Recorder's hooks but asks for order -100, which puts its start ahead of a plain Recorder
// added to the same object earlier.
class Early : public Recorder {
 public:
  static void Describe(engine::TypeBuilder<Early>& type) { type.Order(-100); }
};

class LifecycleTest : public EngineTest {
 protected:
  // gtest builds a new fixture for each test, so when several tests share a process these
  // registrations repeat under the same names and Add has to accept that.
  LifecycleTest() {
    engine::Registry::Global().Add<Recorder>("TestRecorder");
    engine::Registry::Global().Add<Early>("TestEarly");
  }

  // T must derive from Recorder. On an active object, create and enable have already run when
  // label and journal are set, so they go unrecorded; under an inactive parent they come later and
  // do show up.
  template <class T = Recorder>
  T* Add(SceneObject* object, const std::string& label) {
    auto* r = object->AddComponent<T>();
    r->label = label;
    r->journal = &journal;
    return r;
  }
  // One vector for all recorders of a test, so entries of different components interleave in true
  // call order.
  std::vector<std::string> journal;
};

TEST_F(LifecycleTest, HooksRunInFrameOrderWithPhysicsStepsBeforeUpdates) {
  // Physics runs 50 steps per second, so a 0.02 s frame holds exactly one step and the expected
  // list has one "step" per frame.
  SetFrameTime(0.02f);
  SceneObject* object = Create("A");
  auto* r = object->AddComponent<Recorder>();
  r->journal = &journal;  // creation ran inside AddComponent, before we could listen
  journal.clear();
  RunFrames(2);
  // Start comes once, ahead of the first physics step; the second frame repeats only step, update
  // and late.
  EXPECT_EQ(journal, (std::vector<std::string>{"r.start", "r.step", "r.update", "r.late", "r.step", "r.update", "r.late"}));
}

TEST_F(LifecycleTest, CreationWaitsForActivationAndDisableStopsUpdates) {
  SetFrameTime(0.02f);
  SceneObject* parent = Create("Parent");
  parent->SetActive(false);
  SceneObject* child = Create("Child", parent);
  Add(child, "c");
  RunFrames(1);
  EXPECT_TRUE(journal.empty()) << "nothing runs under an inactive parent";

  parent->SetActive(true);
  // Activation runs create and enable inside SetActive itself, before any frame; start waits for
  // the next frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"c.create", "c.enable"}));
  journal.clear();
  RunFrames(1);
  EXPECT_EQ(journal.front(), "c.start");

  journal.clear();
  parent->SetActive(false);
  RunFrames(1);
  // The frame run after the deactivation adds nothing, so the child's step and update hooks stop
  // although only its parent was switched off.
  EXPECT_EQ(journal, (std::vector<std::string>{"c.disable"}));

  journal.clear();
  parent->SetActive(true);
  RunFrames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.enable", "c.step", "c.update", "c.late"})) << "created and started only once";
}

TEST_F(LifecycleTest, DisabledComponentStartsOnlyOnceEnabled) {
  SceneObject* object = Create("A");
  auto* r = Add(object, "r");
  // Switched off before any frame has run, so the start is still pending.
  r->SetEnabled(false);
  journal.clear();
  RunFrames(2);
  EXPECT_TRUE(std::find(journal.begin(), journal.end(), "r.start") == journal.end());
  r->SetEnabled(true);
  RunFrames(1);
  // The frame time is not pinned here, so the number of physics steps may vary; the test checks
  // the last entry and the count of starts instead of the full list.
  EXPECT_EQ(journal.back(), "r.late");
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.start"), 1);
}

TEST_F(LifecycleTest, DestructionWaitsForTheEndOfTheFrame) {
  SetFrameTime(0.02f);
  SceneObject* object = Create("Doomed");
  SceneObject* child = Create("Child", object);
  Add(object, "p");
  Add(child, "c");
  // Gets the starts out of the way, so the journal cleared below holds only the frame of the
  // destruction.
  RunFrames(1);
  // A Ref turns false once its object is gone, where a raw pointer would dangle and could not be
  // tested.
  engine::Ref<SceneObject> ref = child;
  journal.clear();

  // Destroy only marks the object here: name searches drop it at once, while its hooks and its
  // memory wait for the end of the frame.
  scene().Destroy(object);
  EXPECT_TRUE(ref) << "still there until the frame ends";
  EXPECT_EQ(scene().Find("Doomed"), nullptr) << "but no longer found";
  EXPECT_TRUE(journal.empty());
  RunFrames(1);
  EXPECT_FALSE(ref);
  // Doomed objects still get a full frame of step, update and late. The teardown then goes object
  // by object, parent first, with disable and destroy paired for each.
  EXPECT_EQ(journal, (std::vector<std::string>{"p.step", "c.step", "p.update", "c.update", "p.late", "c.late", "p.disable", "p.destroy",
                                               "c.disable", "c.destroy"}));
}

// Early is added second yet starts first because of its order. Components of equal order start as
// they were added, so "late-type" comes before "spawner".
TEST_F(LifecycleTest, LowerOrderStartsFirstAndComponentsAddedDuringStartStartInTheSamePass) {
  SceneObject* a = Create("A");
  Add(a, "late-type");
  Add<Early>(a, "early-type");
  // A component that spawns another while starting, like a race manager spawning racers.
  struct Spawner : Recorder {
    std::vector<std::string>* out = nullptr;
    void OnStart() override {
      // Recorded before the spawn, so "spawner.start" stands ahead of "spawned.start".
      Recorder::OnStart();
      auto* spawned = object().scene().CreateObject("Spawned")->AddComponent<Recorder>();
      // The new component's start has not run yet, so a label and journal set here are still in
      // time to record it in this pass.
      spawned->label = "spawned";
      spawned->journal = out;
    }
  };
  auto* spawner = a->AddComponent<Spawner>();
  spawner->label = "spawner";
  spawner->journal = &journal;
  spawner->out = &journal;
  journal.clear();
  RunFrames(1);
  // Keeps only the start entries, as the same frame also records updates and perhaps physics
  // steps.
  const std::vector<std::string> starts = [&] {
    std::vector<std::string> s;
    for (auto& line : journal) {
      if (line.ends_with(".start")) s.push_back(line);
    }
    return s;
  }();
  EXPECT_EQ(starts, (std::vector<std::string>{"early-type.start", "late-type.start", "spawner.start", "spawned.start"}));
}

TEST_F(LifecycleTest, PhysicsStepsFollowTheTimeScale) {
  struct Counter : Component {
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
  };
  auto* counter = Create("C")->AddComponent<Counter>();
  struct Case {
    float timeScale;
    int expectedSteps;
  };
  // Expected steps are scaled time divided by 0.02 s: at scale 0.5 one second counts as 0.5 s,
  // giving 25 steps, and at scale 0 none. One counter serves every case, so it is zeroed each
  // time.
  for (const Case& c : {Case{1.0f, 50}, Case{0.5f, 25}, Case{0.0f, 0}, Case{2.0f, 100}}) {
    engine::Time::SetTimeScale(c.timeScale);
    counter->steps = 0;
    RunSeconds(1.0);  // 60 frames of 1/60 s
    EXPECT_EQ(counter->steps, c.expectedSteps) << "time scale " << c.timeScale;
  }
}

TEST_F(LifecycleTest, ALongFrameRunsAtMostTheCappedNumberOfSteps) {
  struct Counter : Component {
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
  };
  auto* counter = Create("C")->AddComponent<Counter>();
  SetFrameTime(0.02f);
  RunFrames(1);
  counter->steps = 0;
  engine().Frame(5.0f);  // a five-second hitch runs a third of a second of physics
  // Uncapped, 5 s would be 250 steps. A third of a second divided by 0.02 s is 16.67, and only
  // whole steps run, hence 16.
  EXPECT_EQ(counter->steps, 16);
}

TEST_F(LifecycleTest, FindsObjectsByTagNameAndComponentSkippingInactiveOnes) {
  SceneObject* track = Create("Track");
  SceneObject* path = Create("Path", track);
  SceneObject* hidden = Create("Hidden", track);
  // Carries the same tag as the active bus, so a single result shows that the inactive object was
  // skipped.
  hidden->tag = "Player";
  hidden->SetActive(false);
  SceneObject* player = Create("Bus");
  player->tag = "Player";
  auto* r = Add(player, "bus");
  Add(hidden, "hidden");

  EXPECT_EQ(scene().FindWithTag("Player"), player);
  EXPECT_EQ(scene().FindAllWithTag("Player").size(), 1u);
  EXPECT_EQ(scene().Find("Path"), path);
  EXPECT_EQ(scene().Find("Track/Path"), path);
  EXPECT_EQ(scene().Find("Hidden"), nullptr);
  EXPECT_EQ(scene().FindPath("Track/Hidden"), hidden) << "a path finds inactive objects too";
  EXPECT_EQ(scene().FindComponent<Recorder>(), r);
  EXPECT_EQ(scene().FindComponents<Recorder>().size(), 1u);
  EXPECT_EQ(scene().FindComponents<Recorder>(true).size(), 2u) << "inactive ones when asked";
  // No frame runs before the next check: a destroyed component leaves the results as soon as it is
  // marked, even when inactive ones are asked for.
  scene().Destroy(r);
  EXPECT_EQ(scene().FindComponents<Recorder>(true).size(), 1u) << "never a destroyed one";
  EXPECT_EQ(path->Path(), "Track/Path");
}

namespace search_types {
class Vehicle : public Component {};
class Bus : public Vehicle {};
class Coach : public Vehicle {};
// Not a Component, so getting here from a Component pointer takes a dynamic_cast across the whole
// object.
class Horn {
 public:
  virtual ~Horn() = default;
};
class Lamp : public Component {};
// Counts both as a Lamp and as a Horn, so one instance must turn up in searches for either.
class Klaxon : public Lamp, public Horn {};
}  // namespace search_types

// A search of the scene answers by each component's type, whatever the mix and order of types
// on the objects: a derived type counts as its base, an interface beside Component is found.
TEST_F(LifecycleTest, FindingComponentsByKindSeesEveryTypeThatIsOne) {
  using namespace search_types;
  std::vector<Component*> vehicles, horns;
  std::vector<SceneObject*> racers;
  for (int k = 0; k < 6; ++k) {
    SceneObject* o = Create("Racer " + std::to_string(k));
    racers.push_back(o);
    // Racers 0 and 3 get a plain Lamp, odd racers a Coach, even racers a Bus and a Klaxon. Racer 0
    // thus holds three components and racer 5 only one.
    if (k % 3 == 0) o->AddComponent<Lamp>();
    // The two branches yield unrelated pointer types; casting one to Component* gives the
    // conditional a common type.
    vehicles.push_back(k % 2 ? static_cast<Component*>(o->AddComponent<Coach>()) : o->AddComponent<Bus>());
    if (k % 2 == 0) horns.push_back(o->AddComponent<Klaxon>());
  }
  // An extra Bus on an inactive object, left out of the expected vehicles because the default
  // search must skip it.
  Create("Hidden")->AddComponent<Bus>()->object().SetActive(false);
  // Merges the newly added components into the scene's lists without running a frame.
  scene().RunPendingStarts();
  std::vector<Component*> found;
  for (Vehicle* v : scene().FindComponents<Vehicle>()) found.push_back(v);
  // Vector equality checks order as well: results follow the order in which the racers were made.
  EXPECT_EQ(found, vehicles);
  EXPECT_EQ(scene().FindComponents<Coach>().size(), 3u);
  EXPECT_EQ(scene().FindComponents<Lamp>().size(), 5u) << "two plain lamps and three klaxons";
  const std::vector<Horn*> foundHorns = scene().FindComponents<Horn>();
  ASSERT_EQ(foundHorns.size(), horns.size());
  // Casts the expected Component to its Horn part, so both sides name the same subobject.
  for (size_t k = 0; k < horns.size(); ++k) EXPECT_EQ(foundHorns[k], dynamic_cast<Horn*>(horns[k]));
  EXPECT_EQ(scene().FindComponent<Coach>(), vehicles[1]);
  // Object by object too, twice over, as the answer for each type is kept between calls.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < racers.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << ", racer " << k);
      EXPECT_EQ(racers[k]->GetComponent<Vehicle>(), vehicles[k]);
      EXPECT_EQ(racers[k]->GetComponent<Coach>() != nullptr, k % 2 == 1);
      EXPECT_EQ(racers[k]->GetComponent<Horn>() != nullptr, k % 2 == 0);
      // Racer 0 has a plain lamp and a klaxon, so 2; racer 3 only the lamp, so 1; racer 1 neither,
      // so 0.
      EXPECT_EQ(racers[k]->GetComponents<Lamp>().size(), size_t{k % 3 == 0} + size_t{k % 2 == 0});
    }
  }
}

// A find may be kept while the structure revision stands still: every change that can alter
// a find's answer must move it, and a pose write (every frame for every racer) must not. The
// components revision moves only with the lists of components, not with activation.
TEST_F(LifecycleTest, TheStructureRevisionMovesWithEveryChangeAFindCanSee) {
  SceneObject* track = Create("Track");
  SceneObject* node = Create("Node", track);
  SceneObject* spare = Create("Spare");
  auto* doomed = Add(spare, "doomed");
  // Merges "doomed" before the table starts, so the merge step below has only the component on
  // Node to account for.
  scene().RunPendingStarts();
  struct Step {
    const char* what;
    std::function<void()> change;
    // Whether each revision is expected to move during this step.
    bool structure, components;
  };
  // Order matters, as the steps share their objects. Node moves to Spare before Track is
  // destroyed, so Track has no components left below it, yet its destruction still moves the
  // components revision.
  const Step steps[] = {
      {"an object made", [&] { Create("New"); }, true, false},
      {"a component added", [&] { Add(node, "node"); }, true, true},
      {"the added components merged", [&] { scene().RunPendingStarts(); }, true, true},
      {"deactivated", [&] { track->SetActive(false); }, true, false},
      {"activated", [&] { track->SetActive(true); }, true, false},
      {"reparented", [&] { node->SetParent(spare); }, true, false},
      {"a component destroyed", [&] { scene().Destroy(doomed); }, true, true},
      {"an object destroyed", [&] { scene().Destroy(track); }, true, true},
      {"the destroyed freed", [&] { scene().FlushDestroyed(); }, true, true},
      {"moved", [&] { spare->transform().SetPosition({1, 2, 3}); }, false, false},
      {"found", [&] { (void)scene().Find("Spare"); }, false, false},
      {"activated again, already active", [&] { spare->SetActive(true); }, false, false},
  };
  for (const Step& step : steps) {
    // The counters are static, so each step compares them with their values just before it, and
    // only whether they differ, not by how much.
    const unsigned long long structure = engine::Scene::structureRevision();
    const unsigned long long components = engine::Scene::componentsRevision();
    step.change();
    EXPECT_EQ(engine::Scene::structureRevision() != structure, step.structure) << step.what;
    EXPECT_EQ(engine::Scene::componentsRevision() != components, step.components) << step.what;
  }
}

TEST_F(LifecycleTest, DescendantsAreDepthFirstInHierarchyOrder) {
  SceneObject* root = Create("Root");
  SceneObject* a = Create("A", root);
  SceneObject* a1 = Create("A1", a);
  SceneObject* b = Create("B", root);
  SceneObject* b1 = Create("B1", b);
  b1->SetActive(false);
  // The root itself is left out and inactive objects are included by default; A's child comes
  // before A's sibling B.
  EXPECT_EQ(root->Descendants(), (std::vector<SceneObject*>{a, a1, b, b1}));
  EXPECT_EQ(root->Descendants(false), (std::vector<SceneObject*>{a, a1, b}));
}

// Active in the hierarchy is kept with each object; every change of a flag or a parent must
// reach the whole subtree below it.
TEST_F(LifecycleTest, ActiveInHierarchyFollowsFlagsAndParents) {
  SceneObject* root = Create("Root");
  SceneObject* middle = Create("Middle", root);
  SceneObject* leaf = Create("Leaf", middle);
  SceneObject* elsewhere = Create("Elsewhere");
  using Change = void (*)(SceneObject& root, SceneObject& middle, SceneObject& leaf, SceneObject& elsewhere);
  struct Case {
    const char* what;
    Change change;
    bool middleActive;
    bool leafActive;
  };
  // Each change acts on the state left by the rows before it. The leaf switched off under an
  // inactive root shows no difference until the root is on again, and the middle regains activity
  // on leaving the inactive parent because its own flag never changed.
  const Case cases[] = {
      {"all active", [](auto&, auto&, auto&, auto&) {}, true, true},
      {"root off", [](auto& r, auto&, auto&, auto&) { r.SetActive(false); }, false, false},
      {"leaf off under an inactive root", [](auto&, auto&, auto& l, auto&) { l.SetActive(false); }, false, false},
      {"root on, leaf still off", [](auto& r, auto&, auto&, auto&) { r.SetActive(true); }, true, false},
      {"leaf on", [](auto&, auto&, auto& l, auto&) { l.SetActive(true); }, true, true},
      {"elsewhere off", [](auto&, auto&, auto&, auto& e) { e.SetActive(false); }, true, true},
      {"middle moved under the inactive one", [](auto&, auto& m, auto&, auto& e) { m.SetParent(&e); }, false, false},
      {"middle made a root", [](auto&, auto& m, auto&, auto&) { m.SetParent(nullptr); }, true, true},
      {"middle off as a root", [](auto&, auto& m, auto&, auto&) { m.SetActive(false); }, false, false},
      {"leaf moved to the active root", [](auto& r, auto&, auto& l, auto&) { l.SetParent(&r); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*root, *middle, *leaf, *elsewhere);
    EXPECT_EQ(middle->activeInHierarchy(), c.middleActive);
    EXPECT_EQ(leaf->activeInHierarchy(), c.leafActive);
  }
  // The last row left middle switched off, so the new object is inactive in the hierarchy although
  // its own flag is on.
  SceneObject* born = Create("Born", middle);
  EXPECT_FALSE(born->activeInHierarchy()) << "made under an inactive parent";
  EXPECT_TRUE(born->activeSelf());
}

TEST_F(LifecycleTest, ReparentingKeepsTheWorldPoseAndFollowsActivation) {
  SceneObject* holder = Create("Holder");
  // The holder is both shifted and turned, so the item's local pose has to be recomputed for its
  // world position to stay the same.
  holder->transform().localPosition = {10, 0, 0};
  holder->transform().SetLocalEulerAngles({0, 90, 0});
  holder->SetActive(false);
  SceneObject* item = Create("Item");
  Add(item, "item");
  item->transform().localPosition = {0, 0, 5};
  journal.clear();

  item->SetParent(holder);
  EXPECT_NEAR(glm::distance(item->transform().position(), engine::Vec3(0, 0, 5)), 0.0f, 1e-5f);
  EXPECT_FALSE(item->activeInHierarchy());
  // Moving under an inactive parent disables the component inside SetParent, with no frame needed,
  // and does not destroy it.
  EXPECT_EQ(journal, (std::vector<std::string>{"item.disable"}));
}

}  // namespace

namespace {

// Destroys another object, or a component of another object, from its own destroy hook.
class Chain : public engine::Component {
 public:
  // Neither target is owned; a null one ends that branch of the chain.
  engine::SceneObject* nextObject = nullptr;
  engine::Component* nextComponent = nullptr;
  std::vector<std::string>* journal = nullptr;
  std::string label;

 protected:
  void OnDestroy() override {
    // Written before the further Destroy calls, so the journal reads in chain order however those
    // calls are carried out.
    if (journal) journal->push_back(label);
    if (nextObject) scene().Destroy(nextObject);
    if (nextComponent) scene().Destroy(nextComponent);
  }
};

TEST_F(LifecycleTest, DestroyHooksThatDestroyMoreAreFollowedThroughSafely) {
  SceneObject* a = Create("A");
  SceneObject* b = Create("B");
  SceneObject* c = Create("C");
  SceneObject* cChild = Create("C child", c);
  auto* first = a->AddComponent<Chain>();
  auto* second = b->AddComponent<Chain>();
  auto* third = c->AddComponent<Chain>();
  auto* fourth = cChild->AddComponent<Chain>();
  first->journal = second->journal = third->journal = fourth->journal = &journal;
  first->label = "a";
  second->label = "b";
  third->label = "c";
  fourth->label = "c child";
  first->nextObject = b;            // a's end takes b with it
  second->nextComponent = third;    // b's end takes c's component
  third->nextObject = c;            // and that one takes its own object, child and all
  // Completes the starts first, so the destruction below meets components already in normal
  // running.
  RunFrames(1);
  journal.clear();

  // The only destruction asked for from outside; the single frame after it must follow the chain
  // to its end.
  scene().Destroy(a);
  RunFrames(1);
  // Each label appears once, although the component labelled "c" is destroyed directly and then
  // again as part of its own object.
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c", "c child"}));
  EXPECT_EQ(scene().roots().size(), 0u);
  EXPECT_EQ(scene().objectCount(), 0u);
}

}  // namespace
