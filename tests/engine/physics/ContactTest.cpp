/*
 * Checks which contact callbacks objects receive, in what order and with what data. Each test
 * builds a small scene, attaches ContactLog listeners and runs the simulation, then reads the
 * journal that the listeners share. Since lines are added as callbacks arrive, the journal also
 * shows the order between different objects. Collision details are kept apart in each listener's
 * list of enters. The cases cover triggers, solid contacts, ignored layers, and objects destroyed
 * or disabled while touching.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collision.h"
#include "PhysicsFixture.h"

namespace {

using engine::Collider;
using engine::Collision;
using engine::SceneObject;
using engine::Vec3;
using physics_test::PhysicsTest;

// Writes every contact callback into a journal as "<label> <hook> <other object>".
class ContactLog : public engine::Component {
 public:
  std::string label;
  std::vector<std::string>* journal = nullptr;
  // Copies taken during the callback, so that a test can look at the contact data after the run.
  std::vector<Collision> enters;
  // Destroys its own object when the named callback comes.
  std::string destroyOn;

 protected:
  void Note(const std::string& hook, const Collider& other) {
    // The line is written before the destroy below, so the callback that ends the object is still
    // on record.
    if (journal) journal->push_back(label + " " + hook + " " + other.object().name);
    // The name must match a hook exactly, so "stay" does not react to "trigger-stay", and the
    // empty default matches none.
    if (hook == destroyOn) scene().Destroy(&object());
  }
  void OnTriggerEnter(Collider& other) override { Note("trigger-enter", other); }
  void OnTriggerStay(Collider& other) override { Note("trigger-stay", other); }
  void OnTriggerExit(Collider& other) override { Note("trigger-exit", other); }
  void OnCollisionEnter(const Collision& c) override {
    enters.push_back(c);
    Note("enter", *c.collider);
  }
  void OnCollisionStay(const Collision& c) override { Note("stay", *c.collider); }
  void OnCollisionExit(const Collision& c) override { Note("exit", *c.collider); }
};

class ContactTest : public PhysicsTest {
 protected:
  ContactLog* Listen(SceneObject* o, const std::string& label) {
    auto* l = o->AddComponent<ContactLog>();
    l->label = label;
    // Listeners made here write to one journal, which is what lets a test compare the order of
    // calls across objects.
    l->journal = &journal;
    return l;
  }
  // The journal lines of one listener, with runs of the same line folded into "<line> xN".
  std::vector<std::string> Folded(const std::string& label = "") const {
    // For example, enter, stay, stay, stay, exit gives three entries: enter, "stay x3", exit. An
    // empty label takes in the lines of all listeners.
    std::vector<std::string> out;
    std::string last;
    int count = 0;
    auto flush = [&] {
      // Nothing is added while the count is zero, so the first flush and an empty journal leave no
      // blank entry.
      if (count) out.push_back(count == 1 ? last : last + " x" + std::to_string(count));
    };
    for (const std::string& line : journal) {
      // Lines of other listeners are skipped before they are compared, so they do not break up a
      // run. The space after the label keeps "ghost" from matching "ghost2".
      if (!label.empty() && line.rfind(label + " ", 0) != 0) continue;
      if (line == last) {
        ++count;
        continue;
      }
      flush();
      last = line;
      count = 1;
    }
    // The last run has no different line after it to flush it, so that is done here.
    flush();
    return out;
  }
  int CountOf(const std::string& line) const { return static_cast<int>(std::count(journal.begin(), journal.end(), line)); }

  std::vector<std::string> journal;
};

TEST_F(ContactTest, AKinematicMoverEntersStaysInAndLeavesATrigger) {
  SceneObject* gate = Box("Gate", {0, 0, 5}, {2, 2, 2});
  gate->GetComponent<engine::BoxCollider>()->isTrigger = true;
  Listen(gate, "gate");
  SceneObject* mover = Box("Mover", {0, 0, 0}, {1, 1, 1}, 1);
  auto& body = Body(mover);
  body.isKinematic = true;
  Listen(mover, "mover");
  std::vector<float> enteredAt;
  for (int k = 1; k <= 100; ++k) {
    body.MovePosition({0, 0, 0.1f * k});
    // Marks the end of the journal so that the loop below looks at this frame's lines alone, while
    // the mover is still where the callback found it.
    const size_t before = journal.size();
    RunFrames(1);
    for (size_t n = before; n < journal.size(); ++n) {
      if (journal[n] == "gate trigger-enter Mover") enteredAt.push_back(mover->transform().position().z);
    }
  }
  // One stay per step while they overlap: about 3 m at 0.1 m a step.
  const int stays = CountOf("gate trigger-stay Mover");
  // The gate spans z = 4 to 6 and the mover reaches 0.5 to each side, so they overlap from z = 3.5
  // to 6.5: about 30 steps. The range leaves room for a contact found or lost a little early or
  // late.
  EXPECT_GE(stays, 25);
  EXPECT_LE(stays, 31);
  const std::string n = " x" + std::to_string(stays);
  EXPECT_EQ(Folded("gate"), (std::vector<std::string>{"gate trigger-enter Mover", "gate trigger-stay Mover" + n,
                                                      "gate trigger-exit Mover"}));
  EXPECT_EQ(Folded("mover"), (std::vector<std::string>{"mover trigger-enter Gate", "mover trigger-stay Gate" + n,
                                                       "mover trigger-exit Gate"}));
  EXPECT_EQ(journal[0], "gate trigger-enter Mover") << "the older collider hears first";
  ASSERT_EQ(enteredAt.size(), 1u);
  EXPECT_GE(enteredAt[0], 3.5f - 1e-4f) << "not before the faces meet";
  EXPECT_LT(enteredAt[0], 3.65f) << "found in the step that brought it in";
}

TEST_F(ContactTest, TriggersNeedABodyOnOneSideAndAreSkippedByTheMatrix) {
  engine::Physics::IgnoreLayerCollision(physics_test::kIgnoreCollision, physics_test::kVehicle);
  struct Case {
    const char* what;
    bool visitorHasBody;
    int visitorLayer;
    bool heard;
  };
  const Case cases[] = {
      {"a body on the same layer", true, physics_test::kVehicle, true},
      {"static scenery", false, physics_test::kVehicle, false},
      {"a body on a layer that ignores the gate's", true, physics_test::kIgnoreCollision, false},
  };
  for (const Case& c : cases) {
    // A new scene and a cleared journal keep the objects and lines of one case out of the next.
    engine().NewScene("Triggers");
    journal.clear();
    SceneObject* gate = Box("Gate", {0, 0, 0}, {2, 2, 2}, 0, physics_test::kVehicle);
    gate->GetComponent<engine::BoxCollider>()->isTrigger = true;
    Listen(gate, "gate");
    // The visitor spans z = 0 to 1, inside the gate from the start, so whether it is heard depends
    // on its body and layer and not on movement. A mass of zero stands for no body.
    SceneObject* visitor = Box("Visitor", {0, 0, 0.5f}, {1, 1, 1}, c.visitorHasBody ? 1.0f : 0.0f, c.visitorLayer);
    if (c.visitorHasBody) Body(visitor).useGravity = false;
    RunFrames(3);
    EXPECT_EQ(CountOf("gate trigger-enter Visitor"), c.heard ? 1 : 0) << c.what;
  }
}

TEST_F(ContactTest, ACollisionReportsRelativeVelocityAndContactPoints) {
  SceneObject* floor = Floor();
  ContactLog* floorLog = Listen(floor, "floor");
  SceneObject* ball = Ball("Ball", {2, 5, 0}, 0.5f, 1);
  ContactLog* ballLog = Listen(ball, "ball");
  RunSeconds(2);
  ASSERT_EQ(ballLog->enters.size(), 1u) << ::testing::PrintToString(Folded());
  ASSERT_EQ(floorLog->enters.size(), 1u);
  const Collision& hit = ballLog->enters[0];
  // The ball's lower side starts 4.5 m above the floor (5 less the radius of 0.5), so it lands at
  // sqrt(2 * 9.81 * 4.5), about 9.4 m/s.
  const float impact = std::sqrt(2 * 9.81f * 4.5f);
  EXPECT_EQ(hit.object, floor);
  // The floor has no rigidbody, so the ball is told of none. The floor's own report below names
  // the ball's body.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.relativeVelocity.y, -impact, 0.3f) << "the ball's velocity against the floor";
  // Each side gets the velocity from its own point of view, so the two reports have opposite
  // signs.
  EXPECT_NEAR(floorLog->enters[0].relativeVelocity.y, impact, 0.3f);
  EXPECT_EQ(floorLog->enters[0].rigidbody, &Body(ball));
  // An empty list would let the loop below pass without checking a single point.
  ASSERT_FALSE(hit.contacts.empty());
  for (const engine::ContactPoint& p : hit.contacts) {
    EXPECT_NEAR(glm::length(p.normal - Vec3(0, 1, 0)), 0.0f, 1e-3f) << "from the floor towards the ball";
    EXPECT_NEAR(p.point.x, 2.0f, 0.05f);
    EXPECT_NEAR(p.point.y, 0.0f, 0.15f) << "found a step into the floor at almost 10 m/s";
    EXPECT_LE(p.separation, 0.01f);
    EXPECT_EQ(p.thisCollider, ball->GetComponent<Collider>());
    EXPECT_EQ(p.otherCollider, floor->GetComponent<Collider>());
  }
  EXPECT_NEAR(floorLog->enters[0].contacts[0].normal.y, -1.0f, 1e-3f);
  // The fall takes about 0.96 s, which leaves roughly one second of the two for stays.
  EXPECT_GT(CountOf("ball stay Floor"), 50) << "it rests and stays";

  // Moving the ball back up to 5 m breaks the contact, and two frames are too short for it to land
  // again.
  ball->transform().SetPosition({2, 5, 0});
  RunFrames(2);
  EXPECT_EQ(CountOf("ball exit Floor"), 1);
  EXPECT_EQ(CountOf("floor exit Ball"), 1);
}

TEST_F(ContactTest, ChildCollidersTellTheirObjectAndTheBodysObject) {
  Floor();
  SceneObject* car = Create("Car");
  car->transform().localPosition = {0, 1, 0};
  // The body sits on the car and the collider on its child, so one contact has two objects to
  // tell.
  car->AddComponent<engine::Rigidbody>()->mass = 10;
  Listen(car, "car");
  SceneObject* wheelBox = Box("Skid", {0, -0.25f, 0}, {1, 0.5f, 1}, 0, 0, car);
  Listen(wheelBox, "skid");
  RunSeconds(1.5);
  EXPECT_EQ(CountOf("skid enter Floor"), 1);
  EXPECT_EQ(CountOf("car enter Floor"), 1);
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal[0], "skid enter Floor") << "the collider's own object first";
}

TEST_F(ContactTest, IgnoreCollisionBodiesNeverTouchRacers) {
  engine::Physics::IgnoreLayerCollision(physics_test::kIgnoreCollision, physics_test::kVehicle);
  // The ghosts need this second rule to pass through each other, as the first covers just ghosts
  // against racers.
  engine::Physics::IgnoreLayerCollision(physics_test::kIgnoreCollision, physics_test::kIgnoreCollision);
  Floor(physics_test::kGround);
  // The three boxes are 4 m long and 0.5 m apart, so they overlap deeply from the start and would
  // be thrown apart if they collided.
  SceneObject* racer = Box("Racer", {0, 0.5f, 0}, {2, 1, 4}, 1000, physics_test::kVehicle);
  SceneObject* ghost = Box("Ghost", {0, 0.5f, 0.5f}, {2, 1, 4}, 1000, physics_test::kIgnoreCollision);
  SceneObject* ghost2 = Box("Ghost2", {0, 0.5f, -0.5f}, {2, 1, 4}, 1000, physics_test::kIgnoreCollision);
  Listen(racer, "racer");
  Listen(ghost, "ghost");
  RunSeconds(1);
  EXPECT_EQ(CountOf("racer enter Ghost"), 0);
  EXPECT_EQ(CountOf("ghost enter Ghost2"), 0);
  EXPECT_EQ(CountOf("ghost enter Floor"), 1) << "the ground still holds it";
  // The position shows a push even if no callback came with it.
  EXPECT_NEAR(ghost->transform().position().z, 0.5f, 1e-3f) << "never pushed apart";
  EXPECT_NEAR(ghost2->transform().position().z, -0.5f, 1e-3f);
  EXPECT_NEAR(racer->transform().position().y, 0.5f, 0.02f);
}

TEST_F(ContactTest, DestroyingAnObjectInContactLeavesNoDanglingCallbacks) {
  SceneObject* floor = Floor();
  Listen(floor, "floor");
  SceneObject* ball = Ball("Ball", {0, 0.5f, 0}, 0.5f, 1);
  ContactLog* ballLog = Listen(ball, "ball");
  // The first contact step sends enter and the next sends stay, at which the ball destroys itself
  // in the middle of the callbacks.
  ballLog->destroyOn = "stay";
  SceneObject* crate = Box("Crate", {5, 0.5f, 0}, {1, 1, 1}, 1);
  Listen(crate, "crate");
  RunFrames(5);
  EXPECT_EQ(CountOf("ball stay Floor"), 1) << "destroyed at its first stay";
  EXPECT_EQ(CountOf("floor exit Ball"), 0) << "a destroyed partner sends nothing";
  EXPECT_EQ(scene().Find("Ball"), nullptr);

  // The floor goes while the crate rests on it: the crate hears nothing more and falls.
  scene().Destroy(floor);
  // Taken after the destroy, so the loop below covers just what the crate hears from then on.
  const size_t before = journal.size();
  RunSeconds(1);
  for (size_t k = before; k < journal.size(); ++k) EXPECT_EQ(journal[k].find("Floor"), std::string::npos) << journal[k];
  // A crate still held up would stay at 0.5, while a second of free fall takes it almost 5 m down.
  EXPECT_LT(crate->transform().position().y, -1.0f);
}

TEST_F(ContactTest, DisablingATriggerSendsExitsToBothSides) {
  SceneObject* gate = Box("Gate", {0, 0, 0}, {2, 2, 2});
  auto* trigger = gate->GetComponent<engine::BoxCollider>();
  trigger->isTrigger = true;
  Listen(gate, "gate");
  SceneObject* visitor = Box("Visitor", {0, 0, 0}, {1, 1, 1}, 1);
  // Without gravity the visitor stays inside the gate, so the exit can come only from disabling
  // the trigger.
  Body(visitor).useGravity = false;
  Listen(visitor, "visitor");
  RunFrames(3);
  trigger->SetEnabled(false);
  RunFrames(3);
  EXPECT_EQ(CountOf("visitor trigger-exit Gate"), 1);
  // The listener on the gate is a separate component and stays enabled when the collider is
  // switched off.
  EXPECT_EQ(CountOf("gate trigger-exit Visitor"), 1) << "the gate's other components hear it too";
  const size_t before = journal.size();
  RunFrames(3);
  EXPECT_EQ(journal.size(), before) << "nothing after the exit";
}

}  // namespace
