#include <vector>

#include "cameras/CameraTestScene.h"
#include "cameras/MinimapFollowTarget.h"
#include "cameras/OrbitAroundCamera.h"

namespace cameras_test {
namespace {

using engine::Vec3;

class OrbitAndMinimapTest : public CameraTest {
 protected:
  void TearDown() override { engine::Time::SetTimeScale(1); }
};

// Five degrees a second in real time: a quarter circle in 18 s and the full circle in 72 s,
// whether the game runs or is paused.
TEST_F(OrbitAndMinimapTest, OrbitCirclesInSeventyTwoSecondsPausedOrNot) {
  for (float timeScale : {1.0f, 0.0f}) {
    SCOPED_TRACE(timeScale);
    engine::SceneObject* vehicle = Vehicle({10, 0, -4}, 30);
    OrbitAroundCamera* camera = CameraWith<OrbitAroundCamera>();
    engine::Time::SetTimeScale(timeScale);
    RunFrames(1);  // finds the vehicle
    const float start = camera->x;
    RunSeconds(18);
    EXPECT_NEAR(camera->x - start, 90, 1e-2f);
    const Vec3 offset = engine::math::FromEuler({0, camera->x, 0}) * Vec3(0, 1, -7);
    EXPECT_NEAR(glm::distance(Position(camera), Vec3(10, 0, -4) + offset), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(offset, Vec3(-7, 1, 0)), 0, 2e-2f);
    const Vec3 aim = glm::normalize(vehicle->transform().position() - Position(camera));
    EXPECT_NEAR(glm::dot(Forward(camera), aim), 1, 1e-5f);
    RunSeconds(54);
    EXPECT_NEAR(camera->x - start, 360, 2e-2f);
    EXPECT_NEAR(glm::distance(Position(camera), Vec3(10, 1, -4 - 7)), 0, 2e-2f);

    engine::Time::SetTimeScale(1);
    scene().Destroy(&camera->object());
    scene().Destroy(vehicle);
    RunFrames(1);
  }
}

TEST_F(OrbitAndMinimapTest, OrbitWaitsForThePlayer) {
  OrbitAroundCamera* camera = CameraWith<OrbitAroundCamera>();
  RunSeconds(2);
  EXPECT_EQ(camera->x, 0);
  EXPECT_EQ(Position(camera), Vec3(0));
  Vehicle({0, 0, 0});
  RunSeconds(2);
  EXPECT_GT(camera->x, 9);
}

// The minimap camera follows only what it is asked to: the position at its own fixed height,
// and the heading alone, so a camera looking down keeps looking down whatever the vehicle's
// pitch and roll.
TEST_F(OrbitAndMinimapTest, MinimapFollowsPositionAndHeadingOnly) {
  struct Case {
    bool followPosition, followRotation;
    float cameraPitch, cameraRoll;
  };
  for (const Case& c : std::vector<Case>{{false, false, 90, 0}, {true, false, 90, 0}, {false, true, 90, 0},
                                         {true, true, 90, 0}, {true, true, 60, 0}, {false, true, 60, 15}}) {
    SCOPED_TRACE(c.followPosition * 10 + c.followRotation);
    engine::SceneObject* vehicle = Vehicle({30, 4, -12});
    vehicle->transform().localRotation = engine::math::FromEuler({10, 120, 5});
    MinimapFollowTarget* camera = CameraWith<MinimapFollowTarget>("MinimapCamera");
    camera->followPosition = c.followPosition;
    camera->followRotation = c.followRotation;
    camera->transform().localPosition = {1, 50, 2};
    camera->transform().localRotation = engine::math::FromEuler({c.cameraPitch, 10, c.cameraRoll});
    RunFrames(3);

    const Vec3 wantedPosition = c.followPosition ? Vec3(30, 100, -12) : Vec3(1, 50, 2);
    EXPECT_NEAR(glm::distance(Position(camera), wantedPosition), 0, 1e-4f);
    const engine::Quat wanted = engine::math::FromEuler({c.cameraPitch, c.followRotation ? 120.0f : 10.0f, c.cameraRoll});
    EXPECT_NEAR(glm::dot(Forward(camera), wanted * engine::math::kForward), 1, 1e-5f);
    EXPECT_NEAR(glm::dot(camera->transform().up(), wanted * engine::math::kUp), 1, 1e-5f);

    // Turning on: the heading keeps up, frame after frame.
    vehicle->AddComponent<Mover>()->yawRate = 90;
    RunSeconds(1);
    if (c.followRotation) {
      const engine::Quat turned = engine::math::FromEuler({c.cameraPitch, 210, c.cameraRoll});
      EXPECT_NEAR(glm::dot(camera->transform().up(), turned * engine::math::kUp), 1, 1e-4f);
    }

    scene().Destroy(&camera->object());
    scene().Destroy(vehicle);
    RunFrames(1);
  }
}

}  // namespace
}  // namespace cameras_test
