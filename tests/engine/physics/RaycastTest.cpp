#include <gtest/gtest.h>

#include <tuple>

#include <functional>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainCollider.h"
#include "PhysicsFixture.h"

namespace {

using engine::Physics;
using engine::SceneObject;
using engine::Vec3;
using physics_test::PhysicsTest;

// Along +z from the origin: a trigger at 3, a box on "Ground" at 5, a ball at 8.
class RaycastTest : public PhysicsTest {
 protected:
  RaycastTest() {
    Box("Gate", {0, 0, 3}, {2, 2, 1})->GetComponent<engine::BoxCollider>()->isTrigger = true;
    Box("Wall", {0, 0, 5}, {2, 2, 1}, 0, physics_test::kGround);
    Ball("Ball", {0, 0, 8}, 0.5f, 1)->GetComponent<engine::Rigidbody>()->useGravity = false;
  }
};

TEST_F(RaycastTest, FindsTheNearestHitOnTheAskedLayers) {
  struct Case {
    const char* what;
    unsigned mask;
    bool triggers;
    float maxDistance;
    const char* expected;  // nullptr: no hit
    float distance;
    Vec3 normal;
  };
  const unsigned allButGround = ~engine::Layers::Mask(physics_test::kGround);
  const Case cases[] = {
      {"triggers skipped", Physics::kAllLayers, false, 100, "Wall", 4.5f, {0, 0, -1}},
      {"triggers asked for", Physics::kAllLayers, true, 100, "Gate", 2.5f, {0, 0, -1}},
      {"ground masked out", allButGround, false, 100, "Ball", 7.5f, {0, 0, -1}},
      {"too short", Physics::kAllLayers, false, 4.4f, nullptr, 0, {}},
      {"empty layer mask", engine::Layers::Mask(20), true, 100, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit) << c.what << ": hit " << hit->object->name;
      continue;
    }
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->object->name, c.expected) << c.what;
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.what;
    EXPECT_NEAR(glm::length(hit->point - Vec3(0, 0, c.distance)), 0.0f, 1e-3f) << c.what;
    EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-3f) << c.what;
  }
}

TEST_F(RaycastTest, RaycastAllListsEveryHitNearestFirst) {
  auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, true);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object->name, "Gate");
  EXPECT_EQ(hits[1].object->name, "Wall");
  EXPECT_EQ(hits[2].object->name, "Ball");
  EXPECT_EQ(hits[2].rigidbody, hits[2].object->GetComponent<engine::Rigidbody>());
  EXPECT_EQ(hits[1].rigidbody, nullptr) << "static scenery";
  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100).size(), 2u);
}

TEST_F(RaycastTest, TheIgnoredBodyIsNotHitWithAnyOfItsColliders) {
  SceneObject* ball = scene().Find("Ball");
  SceneObject* bumper = Box("Bumper", {0, 0, -0.8f}, {1, 1, 0.2f}, 0, 0, ball);
  const engine::Rigidbody* body = ball->GetComponent<engine::Rigidbody>();
  const Vec3 from{0, 0, 6}, toBall{0, 0, 1};
  EXPECT_EQ(Physics::Raycast(from, toBall, 100)->object, bumper);
  EXPECT_FALSE(Physics::Raycast(from, toBall, 100, Physics::kAllLayers, false, body));
  EXPECT_EQ(Physics::RaycastAll(from, toBall, 100).size(), 2u);
  EXPECT_TRUE(Physics::RaycastAll(from, toBall, 100, Physics::kAllLayers, false, body).empty());
  EXPECT_EQ(Physics::Raycast({0, 0, 10}, {0, 0, -1}, 100, Physics::kAllLayers, false, body)->object->name, "Wall")
      << "the ray goes through it to what lies behind";
}

// Small worlds and crowded ones are searched differently; both find the same.
TEST_F(PhysicsTest, RaysFindTheSameInSmallAndCrowdedWorlds) {
  for (int count : {5, 200}) {
    engine().NewScene("Row");
    for (int k = 0; k < count; ++k) Box("Post " + std::to_string(k), {0, 0, 10.0f + 3 * k}, {1, 1, 1});
    // Beside the ray: the crowd the broadphase is for.
    for (int k = 0; k < count; ++k) Box("Aside " + std::to_string(k), {5.0f + k, 0, 0}, {1, 1, 1});
    auto nearest = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 1000);
    ASSERT_TRUE(nearest) << count;
    EXPECT_EQ(nearest->object->name, "Post 0") << count;
    EXPECT_NEAR(nearest->distance, 9.5f, 1e-3f) << count;
    const auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 1000);
    ASSERT_EQ(all.size(), static_cast<size_t>(count)) << count;
    EXPECT_EQ(all.back().object->name, "Post " + std::to_string(count - 1)) << count;
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, 0, 1}, 1000)) << count << ": above them all";
  }
}

TEST_F(RaycastTest, ARayFromInsideAColliderDoesNotHitIt) {
  auto hit = Physics::Raycast({0, 0, 5}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, "Ball");
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0})) << "no direction, no hit";
}

// Whatever the shape around the ray's start, the ray goes on to what lies beyond it.
TEST_F(PhysicsTest, ARayFromInsideAShapeSeesWhatLiesBeyond) {
  Box("Target", {0, 2, 40}, {400, 40, 1});
  struct Case {
    const char* what;
    float yaw;  // of a bus's body, its box above its origin; < 0: a static box, then a ball
    float height;
  };
  const Case cases[] = {
      {"bus straight, sensor height", 0, 1.975f},
      {"bus turned 10 degrees", 10, 1.975f},
      {"bus turned 45 degrees", 45, 1.975f},
      {"bus turned 10 degrees, lower", 10, 1.6f},
      {"static box", -1, 2},
      {"ball", -2, 2},
  };
  float x = 0;
  for (const Case& c : cases) {
    x += 20;
    SceneObject* around = nullptr;
    if (c.yaw >= 0) {
      around = Box(c.what, {x, 0, 0}, {2.55f, 2.85f, 12.5f}, 1000);
      around->GetComponent<engine::BoxCollider>()->center = {0, 2.075f, 0};
      Body(around).useGravity = false;
      around->transform().SetEulerAngles({0, c.yaw, 0});
    } else if (c.yaw == -1) {
      around = Box(c.what, {x, 2, 0}, {2, 2, 4});
    } else {
      around = Ball(c.what, {x, 2, 0}, 1);
    }
    const Vec3 origin = around->transform().position() + Vec3(0, c.yaw >= 0 ? c.height : 0, 0);
    auto hit = Physics::Raycast(origin, around->transform().forward(), 100);
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->object->name, "Target") << c.what;
    EXPECT_NEAR(hit->point.z, 39.5f, 1e-3f) << c.what;
  }
}

TEST_F(RaycastTest, SeesCollidersAddedMovedAndRemovedThisFrame) {
  SceneObject* post = Box("Post", {0, 0, 1}, {1, 1, 1});
  EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->object, post);
  post->transform().localPosition = {0, 10, 1};
  EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->object->name, "Wall");
  post->transform().localPosition = {0, 0, 1};
  post->GetComponent<engine::BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->object->name, "Wall");
}

// Moves by code between steps, through parents, bodies and scale: the next query sees each.
TEST_F(PhysicsTest, QueriesBetweenStepsSeeWhatCodeMoved) {
  Box("Wall", {0, 0, 20}, {10, 10, 1});
  SceneObject* rig = Create("Rig");
  Box("Post", {0, 0, 0}, {1, 1, 1}, 0, 0, rig);
  SceneObject* ball = Ball("Ball", {0, 50, 0}, 0.5f, 1);
  Body(ball).useGravity = false;
  auto* sensor = Create("Sensor", ball);
  auto* trigger = sensor->AddComponent<engine::BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = {2, 2, 2};
  RunFrames(1);
  struct Case {
    const char* what;
    void (*move)(SceneObject& rig, SceneObject& ball);
    Vec3 origin;
    const char* expected;
    float distance;
    bool triggers;
  };
  const Case cases[] = {
      {"the parent of a static post moved", [](auto& r, auto&) { r.transform().localPosition = {0, 0, 5}; },
       {0, 0, 0}, "Post", 4.5f, false},
      {"the parent scaled", [](auto& r, auto&) { r.transform().localScale = {4, 4, 4}; }, {0, 0, 0}, "Post", 3.0f,
       false},
      {"a body teleported", [](auto&, auto& b) { b.transform().SetPosition({0, 0, 2}); }, {0, 0, 0}, "Ball",
       1.5f, false},
      {"a trigger below the body follows it", [](auto&, auto& b) { b.transform().SetPosition({0, 0, 2}); },
       {0, 0, 0}, "Sensor", 1.0f, true},
      {"the post put back", [](auto& r, auto& b) {
         r.transform().localScale = {1, 1, 1};
         b.transform().SetPosition({0, 50, 0});
       },
       {0, 0, 0}, "Post", 4.5f, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Physics::Raycast(c.origin, {0, 0, 1}, 100, Physics::kAllLayers, c.triggers)) << c.what;
    c.move(*rig, *ball);
    auto hit = Physics::Raycast(c.origin, {0, 0, 1}, 100, Physics::kAllLayers, c.triggers);
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->object->name, c.expected) << c.what;
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.what;
  }
}

// Between two moves the world follows, objects it has no reason to follow move too (a camera,
// a vehicle's visual wheels): the queries skip those and still see every move of a collider's
// ancestors, also after a reparenting or a registration changed what they are.
TEST_F(PhysicsTest, QueriesFollowEveryAncestorWhileUnrelatedObjectsMove) {
  SceneObject* rig = Create("Rig");
  SceneObject* arm = Create("Arm", rig);
  SceneObject* post = Box("Post", {0, 0, 10}, {1, 1, 1}, 0, 0, arm);
  SceneObject* dolly = Create("Dolly");
  SceneObject* camera = Create("Camera");
  SceneObject* crane = Create("Crane");
  RunFrames(1);
  struct Case {
    const char* what;
    std::function<void()> move;
    float distance;  // to the nearest hit along +z from the origin; 0: none
  };
  const Case cases[] = {
      {"only an unrelated object moved", [] {}, 9.5f},
      {"the grandparent moved", [&] { rig->transform().localPosition = {0, 0, -4}; }, 5.5f},
      {"the grandparent moved off the ray", [&] { rig->transform().localPosition = {0, 9, 0}; }, 0},
      {"the post handed to a new parent", [&] { post->SetParent(dolly, false); }, 9.5f},
      {"its new parent moved", [&] { dolly->transform().localPosition = {0, 0, 2}; }, 11.5f},
      {"its old parent moved", [&] { rig->transform().localPosition = {0, 0, 0}; }, 11.5f},
      {"a new collider below an empty object", [&] { Box("Block", {0, 0, 50}, {1, 1, 1}, 0, 0, crane); }, 11.5f},
      {"the empty object brought it onto the ray first", [&] { crane->transform().localPosition = {0, 0, -45}; },
       4.5f},
  };
  for (const Case& c : cases) {
    // A query after only an unrelated move, so the next one starts from it.
    camera->transform().localPosition += Vec3(1, 0, 0);
    Physics::Raycast({0, 0, 0}, {0, 0, 1});
    c.move();
    camera->transform().localPosition += Vec3(1, 0, 0);
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100);
    if (c.distance == 0) {
      EXPECT_FALSE(hit) << c.what << ": hit " << hit->object->name;
      continue;
    }
    ASSERT_TRUE(hit) << c.what;
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.what << ": hit " << hit->object->name;
  }
}

TEST_F(PhysicsTest, MeshCollidersAreHitOnTheirFrontAndCarryBodies) {
  SceneObject* ground = Create("Ground");
  auto* mesh = ground->AddComponent<engine::MeshCollider>();
  mesh->SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
  auto hit = Physics::Raycast({1, 5, 1}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 5.0f, 1e-4f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
  EXPECT_FALSE(Physics::Raycast({1, -5, 1}, {0, 1, 0})) << "the back face is not hit";

  SceneObject* ball = Ball("Ball", {0, 2, 0}, 0.5f, 1);
  RunSeconds(2);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, ABrokenMeshLogsOnceAndCollidesWithNothing) {
  struct Case {
    std::vector<int> triangles;
    const char* message;
  };
  const Case cases[] = {
      {{0, 1}, "MeshCollider on 'Broken': the triangle list has 2 indices, not a multiple of 3"},
      {{0, 1, 7}, "MeshCollider on 'Broken': triangle index 7 is outside the 3 vertices"},
  };
  for (const Case& c : cases) {
    engine().NewScene("Meshes");
    auto* mesh = Create("Broken")->AddComponent<engine::MeshCollider>();
    mesh->SetMesh({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}, c.triangles);
    RunFrames(3);
    EXPECT_EQ(log.Count(c.message), 1) << c.message;
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, -1, 0}));
  }
}

TEST_F(PhysicsTest, TerrainIsSolidAndMapsTextureWeightsByCell) {
  SceneObject* land = Create("Land");
  land->transform().localPosition = {-50, 0, -50};
  auto* terrain = land->AddComponent<engine::Terrain>();
  terrain->size = {100, 20, 100};
  // A ramp along x: height 0 at x = -50 up to 10 at x = 50.
  std::vector<float> heights;
  for (int z = 0; z < 5; ++z) {
    for (int x = 0; x < 5; ++x) heights.push_back(0.5f * x / 4);
  }
  terrain->SetHeights(5, heights);
  terrain->layers = {"Grass", "Sand"};
  terrain->alphamapWidth = 2;
  terrain->alphamapHeight = 2;
  // Cells (x, z): (0,0) grass, (1,0) sand, (0,1) tie, (1,1) nothing.
  terrain->alphamaps = {1, 0, 0, 1, 0.5f, 0.5f, 0, 0};
  land->AddComponent<engine::TerrainCollider>();

  for (float x : {-40.0f, 0.0f, 25.0f}) {
    auto hit = Physics::Raycast({x, 50, 10}, {0, -1, 0});
    ASSERT_TRUE(hit) << x;
    EXPECT_NEAR(hit->point.y, (x + 50) / 10, 1e-3f) << x;
    EXPECT_NEAR(terrain->SampleHeight({x, 0, 10}), (x + 50) / 10, 1e-3f) << x;
    EXPECT_EQ(hit->collider, land->GetComponent<engine::TerrainCollider>());
  }
  struct Case {
    Vec3 position;
    std::vector<float> weights;
    int dominant;
  };
  const Case cases[] = {
      {{-30, 0, -30}, {1, 0}, 0},
      {{10, 0, -30}, {0, 1}, 1},
      {{-30, 0, 10}, {0.5f, 0.5f}, 0},  // a tie goes to the lower index
      {{10, 0, 10}, {0, 0}, 0},
      {{49.99f, 0, -50}, {0, 1}, 1},
      {{-80, 0, 80}, {0.5f, 0.5f}, 0},  // outside: the nearest edge cell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terrain->GetTextureWeights(c.position), c.weights) << c.position.x << "," << c.position.z;
    EXPECT_EQ(terrain->GetDominantLayer(c.position), c.dominant) << c.position.x << "," << c.position.z;
  }
}

TEST_F(PhysicsTest, ATerrainWithTheWrongNumberOfSamplesLogsAndStaysOpen) {
  SceneObject* land = Create("Land");
  auto* terrain = land->AddComponent<engine::Terrain>();
  terrain->heightmapResolution = 4;
  terrain->heights = {0, 0, 0};
  land->AddComponent<engine::TerrainCollider>();
  RunFrames(1);
  EXPECT_EQ(log.Count("Terrain on 'Land': 3 height samples for a resolution of 4 (expected resolution squared, at least 2)"), 1);
  EXPECT_FALSE(Physics::Raycast({1, 10, 1}, {0, -1, 0}));
}

}  // namespace

namespace {

// A tilted plane y = 0.2 x - 0.1 z, cut into a 30 x 30 grid of 1 m squares, two triangles each.
void TiltedPlane(engine::MeshCollider& mesh) {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  for (int z = 0; z <= 30; ++z) {
    for (int x = 0; x <= 30; ++x) vertices.push_back({x - 15.0f, 0.2f * (x - 15) - 0.1f * (z - 15), z - 15.0f});
  }
  for (int z = 0; z < 30; ++z) {
    for (int x = 0; x < 30; ++x) {
      const int a = z * 31 + x, b = a + 1, c = a + 31, d = c + 1;
      triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
  }
  mesh.SetMesh(vertices, triangles);
}

}  // namespace

// Short rays (a wheel's) and long ones take different paths through a mesh; both must find
// the same surface, on cell borders and on a mesh that is moved and turned.
TEST_F(PhysicsTest, ShortAndLongRaysFindTheSameSurfaceOfAMovedMesh) {
  SceneObject* ground = Create("Ground");
  ground->transform().localPosition = {100, 2, -50};
  ground->transform().localRotation = glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0));
  TiltedPlane(*ground->AddComponent<engine::MeshCollider>());
  const engine::Transform& t = ground->transform();
  const Vec3 normal = glm::normalize(t.rotation() * Vec3(-0.2f, 1, 0.1f));
  const Vec3 onPlane = t.TransformPoint({0, 0, 0});
  struct Case {
    const char* what;
    Vec3 local;      // the ray's start in the mesh's space
    Vec3 direction;  // in world space
    float maxDistance;
  };
  const Case cases[] = {
      {"short, down, inside a square", {0.3f, 4, 0.6f}, {0, -1, 0}, 6},
      {"short, down, on a vertex", {2, 4, -3}, {0, -1, 0}, 6},
      {"short, down, on an edge", {-7, 4, 4.5f}, {0, -1, 0}, 6},
      {"short, down, on a square's diagonal", {3.5f, 4, -2.5f}, {0, -1, 0}, 6},
      {"short, a little slanted", {5.5f, 3, 5.5f}, glm::normalize(Vec3(0.05f, -1, 0.04f)), 6},
      {"short, slanted across squares", {5.5f, 3, 5.5f}, glm::normalize(Vec3(0.3f, -1, 0.2f)), 6},
      {"long, slanted across the mesh", {-14, 6, -14}, glm::normalize(Vec3(1, -1, 1)), 100},
      {"near an outer corner", {14.99f, 5, 14.99f}, {0, -1, 0}, 10},
  };
  for (const Case& c : cases) {
    const Vec3 origin = t.TransformPoint(c.local);
    const float expected = glm::dot(onPlane - origin, normal) / glm::dot(c.direction, normal);
    auto hit = Physics::Raycast(origin, c.direction, c.maxDistance);
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->object, ground) << c.what;
    EXPECT_NEAR(hit->distance, expected, 1e-3f) << c.what;
    EXPECT_NEAR(glm::length(hit->normal - normal), 0.0f, 1e-3f) << c.what;
    EXPECT_FALSE(Physics::Raycast(origin, c.direction, expected - 0.01f)) << c.what << ": too short";
    EXPECT_FALSE(Physics::Raycast(origin + c.direction * (expected + 0.01f), -c.direction, 10))
        << c.what << ": the back face is not hit";
  }
  EXPECT_FALSE(Physics::Raycast(t.TransformPoint({16, 5, 0}), {0, -1, 0}, 10)) << "beside the mesh";
  // Short rays inside one triangle, side by side so at least one crosses from cell to cell.
  const Vec3 slant = t.rotation() * glm::normalize(Vec3(0.05f, -1, 0));
  for (float x : {0.05f, 0.2f, 0.35f}) {
    EXPECT_EQ(Physics::RaycastAll(t.TransformPoint({x, 4, 0.1f}), slant, 6).size(), 1u)
        << "a triangle is listed once, from x = " << x;
  }
}

// Boxes alone and boxes on a body are hit on the face the ray meets, whatever their turn.
// The grid keeps the inverse of the pose it last met the mesh at: a mesh that code moves
// between rays, turns, and puts back exactly where it stood is met where it stands each time, and
// the grid's hit is bit for bit the one Bullet's walk of the mesh's tree gives (RaycastAll).
TEST_F(PhysicsTest, RaysMeetAMeshWhereverCodeMovesItBetweenThem) {
  SceneObject* ground = Create("Ground");
  TiltedPlane(*ground->AddComponent<engine::MeshCollider>());
  engine::Transform& t = ground->transform();
  struct Pose {
    const char* what;
    Vec3 position;
    float turn;  // degrees about y
  };
  const Pose poses[] = {
      {"where it was built", {0, 0, 0}, 0},
      {"moved", {40, -3, 12}, 0},
      {"turned as well", {40, -3, 12}, 35},
      {"back exactly where it was built", {0, 0, 0}, 0},
      {"a hair off that", {1e-5f, 0, 0}, 0},
  };
  for (const Pose& pose : poses) {
    t.localPosition = pose.position;
    t.localRotation = glm::angleAxis(glm::radians(pose.turn), Vec3(0, 1, 0));
    for (const auto& [local, direction, reach] : {std::tuple{Vec3(0.3f, 4, 0.6f), Vec3(0, -1, 0), 6.0f},
                                                  std::tuple{Vec3(-14, 6, -14), glm::normalize(Vec3(1, -1, 1)), 100.0f}}) {
      const Vec3 origin = t.TransformPoint(local);
      const Vec3 way = t.rotation() * direction;
      auto hit = Physics::Raycast(origin, way, reach);
      const auto all = Physics::RaycastAll(origin, way, reach);
      ASSERT_TRUE(hit) << pose.what;
      ASSERT_FALSE(all.empty()) << pose.what;
      EXPECT_EQ(hit->object, ground) << pose.what;
      EXPECT_EQ(hit->distance, all.front().distance) << pose.what << ", reach " << reach;
      EXPECT_EQ(hit->normal, all.front().normal) << pose.what << ", reach " << reach;
      const Vec3 onMesh = t.InverseTransformPoint(hit->point);  // on y = 0.2 x - 0.1 z where the mesh now stands
      EXPECT_NEAR(onMesh.y, 0.2f * onMesh.x - 0.1f * onMesh.z, 1e-3f) << pose.what << ", reach " << reach;
    }
  }
}

TEST_F(PhysicsTest, RaysMeetTheFacesOfTurnedBoxes) {
  SceneObject* crate = Box("Crate", {0, 0, 10}, {2, 2, 2});
  crate->transform().localRotation = glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0));
  SceneObject* cart = Box("Cart", {10, 0, 0}, {2, 1, 4}, 5);
  Body(cart).useGravity = false;
  SceneObject* roof = Box("Roof", {0, 1, 1}, {2, 1, 1}, 0, 0, cart);
  const float corner = 10 - std::sqrt(2.0f);
  struct Case {
    const char* what;
    Vec3 origin, direction;
    SceneObject* expected;
    float distance;
    Vec3 normal;
  };
  const Case cases[] = {
      {"onto a turned box's corner edge", {0, 0, 0}, {0, 0, 1}, crate, corner, {}},
      {"down onto the body's roof", {10, 5, 1}, {0, -1, 0}, roof, 3.5f, {0, 1, 0}},
      {"down onto the body beside the roof", {10, 5, -1}, {0, -1, 0}, cart, 4.5f, {0, 1, 0}},
      {"from inside the body", {10, 0, -1}, {0, -1, 0}, nullptr, 0, {}},
      {"past the body", {10, 5, 3}, {1, 0, 0}, nullptr, 0, {}},
  };
  RunFrames(1);
  for (const Case& c : cases) {
    auto hit = Physics::Raycast(c.origin, c.direction, 50);
    if (!c.expected) {
      EXPECT_FALSE(hit) << c.what << ": hit " << hit->object->name;
      continue;
    }
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->object, c.expected) << c.what;
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.what;
    if (glm::length(c.normal) > 0) {
      EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-3f) << c.what;
    }
  }
  // The turned box's face seen head on: it faces back along the ray.
  const Vec3 face = glm::normalize(crate->transform().rotation() * Vec3(1, 0, 0));
  auto hit = Physics::Raycast(crate->transform().position() + face * 5.0f, -face, 50);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, crate);
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
  EXPECT_NEAR(glm::length(hit->normal - face), 0.0f, 1e-3f);
}

namespace {

// A flat strip of road along x at height `y`, 1 m squares of two triangles each.
void RoadStrip(engine::MeshCollider& mesh, float y) {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  for (int z = 0; z <= 8; ++z) {
    for (int x = 0; x <= 40; ++x) vertices.push_back({x - 20.0f, y, z - 4.0f});
  }
  for (int z = 0; z < 8; ++z) {
    for (int x = 0; x < 40; ++x) {
      const int a = z * 41 + x, b = a + 1, c = a + 41, d = c + 1;
      triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
  }
  mesh.SetMesh(vertices, triangles);
}

}  // namespace

// The nearest hit takes the road first and passes over the terrain it lies on when the terrain
// cannot be nearer; it must still be the first of all hits wherever the two surfaces come close,
// whichever was made first, and with a body on the road.
TEST_F(PhysicsTest, TheNearestHitIsTheFirstOfAllHitsOverRoadAndTerrain) {
  struct Layout {
    const char* what;
    float roadHeight;  // above the flat terrain at 0
    bool terrainFirst;
  };
  const Layout layouts[] = {
      {"road 2 cm up, terrain made first", 0.02f, true},
      {"road 2 cm up, road made first", 0.02f, false},
      {"road 1 mm up", 0.001f, true},
      {"road level with the terrain", 0.0f, true},
      {"road sunk under the terrain", -0.01f, true},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    engine().NewScene("Ground");
    auto makeTerrain = [&] {
      SceneObject* land = Create("Land");
      land->transform().localPosition = {-100, 0, -100};
      auto* terrain = land->AddComponent<engine::Terrain>();
      terrain->size = {200, 10, 200};
      terrain->SetHeights(2, {0, 0, 0, 0});
      land->AddComponent<engine::TerrainCollider>();
    };
    auto makeRoad = [&] { RoadStrip(*Create("Road")->AddComponent<engine::MeshCollider>(), layout.roadHeight); };
    if (layout.terrainFirst) {
      makeTerrain();
      makeRoad();
    } else {
      makeRoad();
      makeTerrain();
    }
    Box("Bus", {3, 1.5f, 0}, {2, 3, 6}, 1)->GetComponent<engine::Rigidbody>()->useGravity = false;
    struct Ray {
      Vec3 origin;
      Vec3 direction;
      float reach;
    };
    std::vector<Ray> rays;
    // Wheel-like rays over the road, its edges and the grass beside it, some through the bus.
    for (float x = -21; x <= 21; x += 0.75f) {
      for (float z = -5; z <= 5; z += 0.5f) {
        rays.push_back({{x, 0.6f, z}, {0, -1, 0}, 1.2f});
        rays.push_back({{x, 0.6f, z}, glm::normalize(Vec3(0.1f, -1, -0.05f)), 1.2f});
      }
    }
    // Sensor-like rays across everything.
    for (float z = -5; z <= 5; z += 1) rays.push_back({{-25, 0.5f, z}, {1, 0, 0}, 50});
    rays.push_back({{-25, 1, 0}, glm::normalize(Vec3(1, -0.03f, 0)), 60});
    for (const Ray& ray : rays) {
      const auto nearest = Physics::Raycast(ray.origin, ray.direction, ray.reach);
      const auto all = Physics::RaycastAll(ray.origin, ray.direction, ray.reach);
      ASSERT_EQ(nearest.has_value(), !all.empty()) << ray.origin.x << ", " << ray.origin.z;
      if (!nearest) continue;
      EXPECT_EQ(nearest->collider, all[0].collider) << ray.origin.x << ", " << ray.origin.z;
      EXPECT_EQ(nearest->distance, all[0].distance) << ray.origin.x << ", " << ray.origin.z;
      EXPECT_EQ(nearest->normal, all[0].normal) << ray.origin.x << ", " << ray.origin.z;
    }
  }
}

namespace {

// A closed ring of walls round the origin, as a track's hidden barriers are built: `sides`
// straight pieces between radius `inner` (facing in) and `outer` (facing out), from y = -1 to 2.
void WallRing(engine::MeshCollider& mesh, int sides, float inner, float outer) {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  for (const auto& [radius, facingIn] : {std::pair{inner, true}, std::pair{outer, false}}) {
    const int first = static_cast<int>(vertices.size());
    for (int k = 0; k <= sides; ++k) {
      const float angle = 6.28318531f * static_cast<float>(k % sides) / static_cast<float>(sides);
      const Vec3 at{radius * std::cos(angle), 0, radius * std::sin(angle)};
      vertices.push_back(at + Vec3(0, -1, 0));
      vertices.push_back(at + Vec3(0, 2, 0));
    }
    for (int k = 0; k < sides; ++k) {
      const int a = first + 2 * k, b = a + 1, c = a + 2, d = a + 3;  // a, c at the foot
      if (facingIn) triangles.insert(triangles.end(), {a, c, b, b, c, d});
      else triangles.insert(triangles.end(), {a, b, c, b, d, c});
    }
  }
  mesh.SetMesh(vertices, triangles);
}

}  // namespace

// Long rays (the AI's sensors) cross a mesh's grid cell by cell; they must find exactly what
// Bullet's walk of the mesh's tree finds (RaycastAll still walks it): the same wall, distance
// and normal, on the seams between wall pieces, over and under the walls' ends, past the road,
// cut short by a body in front, and from outside the ring.
TEST_F(PhysicsTest, LongRaysFindWhatTheMeshTreeFinds) {
  SceneObject* walls = Create("Walls");
  walls->transform().localPosition = {40, 0.5f, -20};
  walls->transform().localRotation = glm::angleAxis(glm::radians(10.0f), Vec3(0, 1, 0));
  WallRing(*walls->AddComponent<engine::MeshCollider>(), 48, 30, 31);
  SceneObject* road = Create("Road");
  road->transform().localPosition = {40, 0.5f, -20};
  TiltedPlane(*road->AddComponent<engine::MeshCollider>());
  Box("Bus", {52, 1.5f, -20}, {2, 3, 6}, 1)->GetComponent<engine::Rigidbody>()->useGravity = false;
  const engine::Transform& t = walls->transform();

  struct Ray {
    Vec3 origin;
    Vec3 direction;
    float reach;
  };
  std::vector<Ray> rays;
  for (const float height : {-1.5f, -0.2f, 0.5f, 1.0f, 2.0f, 2.49f, 2.5f, 3.0f}) {
    for (int k = 0; k < 96; ++k) {
      // Every other ray heads for a seam between two pieces, seen from the ring's centre.
      const float angle = 6.28318531f * static_cast<float>(k) / 96.0f;
      const Vec3 out = t.rotation() * Vec3(std::cos(angle), 0, std::sin(angle));
      for (const float reach : {10.0f, 29.0f, 40.0f, 100.0f}) {
        rays.push_back({t.TransformPoint({0, height, 0}), out, reach});
        rays.push_back({t.TransformPoint({12, height, -5}), out, reach});
        rays.push_back({t.TransformPoint({0, height, 0}), glm::normalize(out + Vec3(0, 0.04f, 0)), reach});
      }
      rays.push_back({t.TransformPoint({0, height, 0}) + out * 60.0f, -out, 100});  // from outside
    }
  }
  int hits = 0;
  for (const Ray& ray : rays) {
    const auto nearest = Physics::Raycast(ray.origin, ray.direction, ray.reach);
    const auto all = Physics::RaycastAll(ray.origin, ray.direction, ray.reach);
    const std::string where = std::to_string(ray.origin.x) + ", " + std::to_string(ray.origin.y) + ", " +
                              std::to_string(ray.origin.z) + " towards " + std::to_string(ray.direction.x) + ", " +
                              std::to_string(ray.direction.z) + " for " + std::to_string(ray.reach);
    ASSERT_EQ(nearest.has_value(), !all.empty()) << where;
    if (!nearest) continue;
    ++hits;
    EXPECT_EQ(nearest->collider, all[0].collider) << where;
    EXPECT_EQ(nearest->distance, all[0].distance) << where;
    EXPECT_EQ(nearest->normal, all[0].normal) << where;
  }
  EXPECT_GT(hits, static_cast<int>(rays.size()) / 3) << "the rays mostly meet something";
}

// Two wall pieces meeting at a corner the ray meets head on: both are hit exactly as near, and
// the nearest hit must be the one the tree's walk gives, with its normal.
TEST_F(PhysicsTest, ALongRayOntoACornerTakesTheTreesChoice) {
  SceneObject* corner = Create("Corner");
  const std::vector<Vec3> vertices = {{-10, -1, 20}, {-10, 2, 20}, {0, -1, 10}, {0, 2, 10}, {10, -1, 20}, {10, 2, 20}};
  corner->AddComponent<engine::MeshCollider>()->SetMesh(vertices, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4});
  for (const float height : {0.0f, 0.5f, 1.0f}) {
    const Vec3 origin{0, height, -20};
    const auto nearest = Physics::Raycast(origin, {0, 0, 1}, 60);
    const auto all = Physics::RaycastAll(origin, {0, 0, 1}, 60);
    ASSERT_TRUE(nearest);
    ASSERT_FALSE(all.empty());
    EXPECT_NEAR(nearest->distance, 30.0f, 1e-4f);
    EXPECT_EQ(nearest->distance, all[0].distance);
    EXPECT_EQ(nearest->normal, all[0].normal) << "at height " << height;
  }
}

// Rays through the grid pass over triangles whose bounds they miss; on and just past a
// triangle's edges and corners they must still find what the tree finds.
TEST_F(PhysicsTest, RaysJustPastATrianglesEdgeFindWhatTheTreeFinds) {
  SceneObject* plate = Create("Plate");
  // A few strips beside the big triangle, so the grid has cells enough to walk.
  std::vector<Vec3> vertices = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};
  std::vector<int> triangles = {0, 1, 2};
  for (int k = 0; k < 20; ++k) {
    const int first = static_cast<int>(vertices.size());
    const float x = 12 + k;
    vertices.insert(vertices.end(), {{x, 0, 0}, {x, 0, 10}, {x + 0.5f, 0, 0}});
    triangles.insert(triangles.end(), {first, first + 1, first + 2});
  }
  plate->AddComponent<engine::MeshCollider>()->SetMesh(vertices, triangles);
  int hits = 0;
  for (const float past : {0.0f, 1e-5f, 1e-4f, 5e-4f, 9e-4f, 2e-3f, 1e-2f}) {
    // Beside the edge along z, beyond the long edge, and beside the corner at the origin.
    const Vec3 spots[] = {{-past, 0, 4}, {5 + past, 0, 5 + past}, {-past, 0, -past}};
    for (const Vec3& spot : spots) {
      struct Ray {
        Vec3 direction;
        float reach;
      };
      const Ray rays[] = {{{0, -1, 0}, 2},
                          {glm::normalize(Vec3(0.02f, -1, 0.01f)), 2},
                          {glm::normalize(Vec3(-1, -0.05f, 0)), 60},
                          {glm::normalize(Vec3(1, -0.05f, 0.3f)), 60}};
      for (const Ray& ray : rays) {
        // Start where the ray passes over the spot 1 m up, or from far off for the long ones.
        const float back = 1 / -ray.direction.y;
        const Vec3 origin = spot - ray.direction * back;
        const auto nearest = Physics::Raycast(origin, ray.direction, ray.reach);
        const auto all = Physics::RaycastAll(origin, ray.direction, ray.reach);
        ASSERT_EQ(nearest.has_value(), !all.empty()) << "past " << past << " at " << spot.x << ", " << spot.z;
        if (!nearest) continue;
        ++hits;
        EXPECT_EQ(nearest->distance, all[0].distance);
        EXPECT_EQ(nearest->normal, all[0].normal);
      }
    }
  }
  EXPECT_GT(hits, 0);
}
