/*
 * Checks the trackside replay camera, which stands at fixed spots, cuts to the one nearest the
 * player's vehicle, turns towards it and zooms by distance. The race type chooses a group of
 * spots, the group's active descendants become the candidates, and the nearest candidate gives the
 * camera its position. Each test therefore sets up the race manager, the groups and any vehicle
 * before the first frame, because the camera collects its spots and finds its target as frames
 * run. Tests that loop over cases empty the scene between them, so that no case sees the last
 * one's manager, spots or vehicle.
 */
#include <string>
#include <vector>

#include "cameras/CameraTestScene.h"
#include "cameras/CinematicCamera.h"
#include "race/RaceManager.h"

namespace cameras_test {
namespace {

using engine::Vec3;
using RaceType = RaceManager::RaceType;

// Supplies the pieces of a replay scene. Call Race and Groups first and pass the groups to
// Cinematic; the camera's spot lists are filled once a frame has run.
class CinematicCameraTest : public CameraTest {
 protected:
  // A race manager that only answers for the race type: disabled, so no race starts.
  void Race(RaceType raceType) {
    auto* manager = Create("RaceManager")->AddComponent<RaceManager>();
    manager->SetEnabled(false);
    manager->_raceType = raceType;
  }

  // Spot groups as children of one holder, each with spots at the given positions.
  std::vector<engine::SceneObject*> Groups(const std::vector<std::vector<Vec3>>& spots) {
    engine::SceneObject* holder = Create("CinematicSpots");
    std::vector<engine::SceneObject*> groups;
    for (size_t g = 0; g < spots.size(); ++g) {
      engine::SceneObject* group = Create("Group" + std::to_string(g), holder);
      for (size_t s = 0; s < spots[g].size(); ++s) {
        // Holder and group stay at the origin, so a spot's local position is its world position
        // too.
        Create("Spot" + std::to_string(s), group)->transform().localPosition = spots[g][s];
      }
      groups.push_back(group);
    }
    return groups;
  }

  // `parent` is the group assigned before the race type is looked at: it may differ from the one
  // that type picks, and null means none is assigned.
  CinematicCamera* Cinematic(const std::vector<engine::SceneObject*>& groups, engine::SceneObject* parent) {
    CinematicCamera* camera = CameraWith<CinematicCamera>("CinematicCamera");
    for (engine::SceneObject* group : groups) camera->Cinematic_Camera.emplace_back(group);
    camera->CameraPositionsParent = parent;
    return camera;
  }
};

TEST_F(CinematicCameraTest, EachRaceTypeUsesItsSpotGroup) {
  struct Case {
    RaceType raceType;
    int group;
  };
  for (const Case& c : std::vector<Case>{{RaceType::Circuit, 0},
                                         {RaceType::LapKnockout, 1},
                                         {RaceType::TimeTrial, 2},
                                         {RaceType::SpeedTrap, 3},
                                         {RaceType::Checkpoints, 0},
                                         {RaceType::Elimination, 4},
                                         {RaceType::Drift, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.raceType));
    Race(c.raceType);
    std::vector<engine::SceneObject*> groups = Groups({{{0, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {{3, 0, 0}}, {{4, 0, 0}}, {{5, 0, 0}}});
    // Group 2 is assigned in each case, so for every race type here but TimeTrial the camera has
    // to replace it.
    CinematicCamera* camera = Cinematic(groups, groups[2]);
    RunFrames(1);

    engine::SceneObject* group = groups[c.group];
    EXPECT_EQ(camera->CameraPositionsParent.get(), group);
    // rcams starts with the group itself and cameraPositions leaves it out. LapKnockout picks
    // group 1 with its two spots, which gives 3 entries in the first list and 2 in the second.
    ASSERT_EQ(camera->rcams.size(), group->children().size() + 1);
    EXPECT_EQ(camera->rcams[0].get(), group);
    ASSERT_EQ(camera->cameraPositions.size(), group->children().size());
    for (size_t k = 0; k < group->children().size(); ++k) {
      EXPECT_EQ(camera->cameraPositions[k].get(), group->children()[k]);
    }

    // The loop walks a copy of the roots, because destroying objects can change the scene's own
    // list. The frame after it lets the destruction take effect before the next case builds its
    // scene.
    for (engine::SceneObject* root : std::vector<engine::SceneObject*>(scene().roots())) scene().Destroy(root);
    RunFrames(1);
  }
}

// Spots nest: a group's spots are all its active descendants, parent before children.
TEST_F(CinematicCameraTest, SpotsAreTheGroupsActiveDescendantsInHierarchyOrder) {
  Race(RaceType::Circuit);
  std::vector<engine::SceneObject*> groups = Groups({{{0, 0, 0}, {10, 0, 0}}});
  engine::SceneObject* first = groups[0]->children()[0];
  engine::SceneObject* second = groups[0]->children()[1];
  engine::SceneObject* nested = Create("Nested", first);
  Create("Off", groups[0])->SetActive(false);
  CinematicCamera* camera = Cinematic(groups, groups[0]);
  RunFrames(1);
  // The walk goes depth first: Nested comes before its parent's sibling, and the inactive object
  // is left out.
  ASSERT_EQ(camera->cameraPositions.size(), 3u);
  EXPECT_EQ(camera->cameraPositions[0].get(), first);
  EXPECT_EQ(camera->cameraPositions[1].get(), nested);
  EXPECT_EQ(camera->cameraPositions[2].get(), second);
}

TEST_F(CinematicCameraTest, WithoutAnAssignedGroupNothingIsCollected) {
  Race(RaceType::Circuit);
  std::vector<engine::SceneObject*> groups = Groups({{{0, 0, 0}}});
  Vehicle({5, 0, 5});
  // The groups are there and the race type has one, yet a null assigned group stops the
  // collecting. With no spots the camera also keeps its own position, although there is a vehicle
  // to film.
  CinematicCamera* camera = Cinematic(groups, nullptr);
  camera->transform().localPosition = {1, 2, 3};
  RunFrames(5);
  EXPECT_TRUE(camera->cameraPositions.empty());
  EXPECT_EQ(Position(camera), Vec3(1, 2, 3));
}

// A scene short of groups for its race type keeps the group it assigned rather than failing.
TEST_F(CinematicCameraTest, MissingGroupKeepsTheAssignedOneWithAWarning) {
  // Elimination asks for group 4 and only groups 0 and 1 exist.
  Race(RaceType::Elimination);
  std::vector<engine::SceneObject*> groups = Groups({{{0, 0, 0}}, {{1, 0, 0}}});
  CinematicCamera* camera = Cinematic(groups, groups[1]);
  RunFrames(1);
  EXPECT_EQ(camera->CameraPositionsParent.get(), groups[1]);
  ASSERT_EQ(camera->cameraPositions.size(), 1u);
  EXPECT_EQ(log.Count("Cinematic camera has no spot group 4 for this race type; keeping Group1."), 1);
}

TEST_F(CinematicCameraTest, PicksTheNearestSpotAndTheFirstOfEquals) {
  struct Case {
    Vec3 target;
    int spot;
  };
  const std::vector<Vec3> spots{{0, 0, 0}, {20, 0, 0}, {-20, 0, 0}, {0, 5, 40}};
  // The targets at x = 10 and x = -10 are exactly 10 from two spots, and the earlier spot wins.
  // The one at z = 20 is 20 from spot 0 and about 20.6 from spot 3, which stands 5 higher.
  for (const Case& c : std::vector<Case>{{{1, 0, 1}, 0}, {{14, 0, 0}, 1}, {{10, 0, 0}, 0}, {{-10, 0, 0}, 0},
                                         {{-16, 0, 3}, 2}, {{0, 0, 30}, 3}, {{0, 0, 20}, 0}}) {
    SCOPED_TRACE(c.spot);
    Race(RaceType::Circuit);
    std::vector<engine::SceneObject*> groups = Groups({spots});
    engine::SceneObject* vehicle = Vehicle(c.target);
    CinematicCamera* camera = Cinematic(groups, groups[0]);
    RunFrames(2);

    engine::SceneObject* expected = groups[0]->children()[c.spot];
    EXPECT_EQ(camera->GetClosestCameraPosition(), expected);
    EXPECT_EQ(camera->closestPosition.get(), expected);
    EXPECT_EQ(Position(camera), expected->transform().position());
    // A dot product of 1 means the camera looks straight at the vehicle. No target sits on its own
    // spot, as a zero vector has no direction to normalize.
    const Vec3 aim = glm::normalize(vehicle->transform().position() - Position(camera));
    EXPECT_NEAR(glm::dot(Forward(camera), aim), 1, 1e-5f);

    for (engine::SceneObject* root : std::vector<engine::SceneObject*>(scene().roots())) scene().Destroy(root);
    RunFrames(1);
  }
}

TEST_F(CinematicCameraTest, CutsToTheNextSpotAsTheVehiclePasses) {
  Race(RaceType::Circuit);
  std::vector<engine::SceneObject*> groups = Groups({{{0, 0, 0}, {0, 0, 100}}});
  engine::SceneObject* vehicle = Vehicle({3, 0, 10});
  vehicle->AddComponent<Mover>()->speed = 30;
  CinematicCamera* camera = Cinematic(groups, groups[0]);
  // From z = 10 at 30 m/s the vehicle is near z = 40 after this second, still closer to the first
  // spot. The next run takes it to about z = 85. Both positions are compared exactly, since the
  // camera jumps between spots and does not glide.
  RunSeconds(1);
  EXPECT_EQ(Position(camera), Vec3(0, 0, 0));
  RunSeconds(1.5);  // past the half-way mark at z = 50
  EXPECT_EQ(Position(camera), Vec3(0, 0, 100));
}

// The zoom aims at 30 degrees within 30 m, 45 at 60 m, and nears 60 far away; it eases there
// in real time, so a paused replay still settles.
TEST_F(CinematicCameraTest, ZoomsByDistanceInRealTime) {
  struct Case {
    float distance;
    float timeScale;
    float fieldOfView;
  };
  // The case with time scale 0 expects the same values as its running twin. At distance 0 the
  // vehicle is on the spot itself, and the zoom must still come out as 30.
  for (const Case& c : std::vector<Case>{{10, 1, 30}, {30, 1, 30}, {60, 1, 45}, {120, 1, 52.5f}, {10, 0, 30}, {0, 1, 30}}) {
    SCOPED_TRACE(c.distance);
    Race(RaceType::Circuit);
    std::vector<engine::SceneObject*> groups = Groups({{{0, 0, 0}}});
    Vehicle({0, 0, c.distance});
    CinematicCamera* camera = Cinematic(groups, groups[0]);
    engine::Camera* optics = camera->GetComponent<engine::Camera>();
    engine::Time::SetTimeScale(c.timeScale);
    RunFrames(1);  // finds the vehicle, then aims and zooms in the same frame
    const float wanted = c.fieldOfView;
    // The view starts at 60 and one frame of 1/60 s closes a sixtieth of the gap: for 30 that is
    // 60 - 30 / 60 = 59.5, for 45 it is 59.75.
    EXPECT_NEAR(optics->fieldOfView, 60 + (wanted - 60) / 60, 1e-4f);
    // Each frame leaves 59/60 of the gap, so after some 900 frames even a gap of 30 is far below
    // the tolerance.
    RunSeconds(15);
    EXPECT_NEAR(optics->fieldOfView, wanted, 1e-3f);
    // The time scale is static and outlives the scene, so it is put back before the clean-up frame
    // and the next case.
    engine::Time::SetTimeScale(1);

    for (engine::SceneObject* root : std::vector<engine::SceneObject*>(scene().roots())) scene().Destroy(root);
    RunFrames(1);
  }
}

}  // namespace
}  // namespace cameras_test
