/*
 * Checks how a camera maps points between world, screen and viewport space, and how it builds its
 * matrices. The tests pose cameras through the fixture's helper, push points through the
 * conversions and compare them with worked values or with the way back. Later tests replace the
 * projection and view matrices, move the near plane to a chosen plane, and check the static camera
 * list and main camera against depth, enabled state and tag.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/render/Screen.h"
#include "support/EngineTest.h"

namespace {

using engine::Camera;
using engine::Vec3;

class CameraTest : public testing_support::EngineTest {
 protected:
  // Angles are in degrees: {0, 90, 0} turns the camera to look along +x, and {90, 0, 0} points it
  // straight down.
  Camera* MakeCamera(const Vec3& position, const Vec3& euler, const std::string& name = "Camera") {
    engine::SceneObject* object = Create(name);
    object->transform().localPosition = position;
    object->transform().localRotation = engine::math::FromEuler(euler);
    return object->AddComponent<Camera>();
  }
};

// Takes away the part of the offset that runs along the ray and measures what is left, which holds
// only for a unit direction. From the origin along +z, the point (3, 4, 10) leaves (3, 4, 0), a
// distance of 5. The ray counts as an endless line, so a point behind its origin can also give 0.
float DistanceToRay(const engine::Ray& ray, const Vec3& point) {
  const Vec3 d = point - ray.origin;
  return glm::length(d - ray.direction * glm::dot(d, ray.direction));
}

TEST_F(CameraTest, APointStraightAheadProjectsToTheCentreOfItsRect) {
  struct Case {
    Vec3 position, euler;
    engine::Vec4 rect;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 1, 1}},
      {{5, 2, -3}, {0, 90, 0}, {0, 0, 1, 1}},
      {{0, 10, 0}, {90, 0, 0}, {0, 0, 1, 1}},     // looking straight down
      {{1, 1, 1}, {-20, 200, 10}, {0.5f, 0, 0.5f, 0.5f}},  // lower-right quarter of the screen
  };
  for (const Case& c : cases) {
    Camera* camera = MakeCamera(c.position, c.euler);
    // The rect is x, y, width and height as fractions of the screen, measured from the bottom
    // left. For {0.5, 0, 0.5, 0.5} the centre lies at 0.75 of the width and 0.25 of the height.
    camera->rect = c.rect;
    const Vec3 ahead = camera->transform().position() + camera->transform().forward() * 12.0f;
    const Vec3 screen = camera->WorldToScreenPoint(ahead);
    const engine::Vec4 pixels = camera->pixelRect();
    EXPECT_NEAR(screen.x, pixels.x + pixels.z / 2, 1e-2f);
    EXPECT_NEAR(screen.y, pixels.y + pixels.w / 2, 1e-2f);
    // The z of a screen point is the distance ahead in world units, not a 0 to 1 depth.
    EXPECT_NEAR(screen.z, 12.0f, 1e-3f);
  }
}

TEST_F(CameraTest, ScreenAxesFollowTheCameraRightAndUp) {
  Camera* camera = MakeCamera({0, 0, 0}, {0, 90, 0});  // looking along +x; its right is -z
  const Vec3 centre = camera->WorldToScreenPoint({10, 0, 0});
  // Both offsets are compared with a point at the same distance ahead, so only the sideways or
  // upward step can move the result.
  EXPECT_GT(camera->WorldToScreenPoint({10, 0, -1}).x, centre.x);
  EXPECT_GT(camera->WorldToScreenPoint({10, 1, 0}).y, centre.y);
  EXPECT_LT(camera->WorldToScreenPoint({-10, 0, 0}).z, 0.0f);  // behind
}

TEST_F(CameraTest, ScreenPointsAndRaysRoundTrip) {
  const Vec3 points[] = {{0, 0, 10}, {3, -2, 25}, {-8, 5, 60}, {0.5f, 0.25f, 1}};
  for (const bool orthographic : {false, true}) {
    Camera* camera = MakeCamera({1, 2, 3}, {10, 30, 0});
    camera->orthographic = orthographic;
    camera->orthographicSize = 20;
    for (const Vec3& local : points) {
      // The points are given in camera space with positive z ahead, so they stay in front of the
      // camera whatever its pose.
      const Vec3 world = camera->transform().TransformPoint(local);
      const Vec3 screen = camera->WorldToScreenPoint(world);
      // The ray check cannot notice a wrong depth, since a point anywhere along the line passes.
      // The conversion back to world space below does depend on screen.z.
      EXPECT_LT(DistanceToRay(camera->ScreenPointToRay(screen), world), 1e-3f) << orthographic;
      const Vec3 back = camera->ScreenToWorldPoint(screen);
      EXPECT_LT(glm::length(back - world), 1e-3f) << orthographic;
      const Vec3 viewport = camera->WorldToViewportPoint(world);
      EXPECT_LT(glm::length(camera->ViewportToWorldPoint(viewport) - world), 1e-3f) << orthographic;
    }
  }
}

TEST_F(CameraTest, ProjectionFollowsFieldOfViewAspectAndClipPlanes) {
  Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
  camera->fieldOfView = 90;
  camera->SetAspect(2);
  // At 90 degrees the top edge of the view is as far up as the point is ahead.
  EXPECT_NEAR(camera->WorldToViewportPoint({0, 5, 5}).y, 1.0f, 1e-4f);
  // With aspect 2 the view is twice as wide as it is high: 5 ahead, the half height is 5 × tan 45°
  // = 5 and the half width is 10, so x = 10 is the right edge.
  EXPECT_NEAR(camera->WorldToViewportPoint({10, 0, 5}).x, 1.0f, 1e-4f);
  // Points on the near and far planes land on the depth range's ends.
  const engine::Mat4 vp = camera->projectionMatrix() * camera->worldToCameraMatrix();
  // The unturned camera at the origin looks along +z, so the plane distances serve directly as
  // world z. Dividing by w then gives depth from -1 at the near plane to 1 at the far one.
  const engine::Vec4 nearClip = vp * engine::Vec4(0, 0, camera->nearClipPlane, 1);
  const engine::Vec4 farClip = vp * engine::Vec4(0, 0, camera->farClipPlane, 1);
  EXPECT_NEAR(nearClip.z / nearClip.w, -1.0f, 1e-4f);
  EXPECT_NEAR(farClip.z / farClip.w, 1.0f, 1e-3f);
  camera->ResetAspect();
  // The cast keeps the division from being done in integers.
  EXPECT_FLOAT_EQ(camera->aspect(), static_cast<float>(engine::Screen::width()) / engine::Screen::height());
  auto target = std::make_shared<engine::RenderTexture>(256, 128, 16);
  camera->targetTexture = target;
  // 256 / 128 = 2 is also the aspect set by hand earlier, so without the reset above this check
  // would pass whether or not the target was used.
  EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
  EXPECT_EQ(camera->pixelWidth(), 256);
}

TEST_F(CameraTest, CustomMatricesOverrideUntilReset) {
  Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
  const engine::Mat4 automatic = camera->projectionMatrix();
  const engine::Mat4 custom = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
  camera->SetProjectionMatrix(custom);
  camera->fieldOfView = 20;  // ignored while the custom matrix holds
  EXPECT_EQ(camera->projectionMatrix(), custom);
  // The custom projection spans -1 to 1 in x, so 0.5 lies at (0.5 + 1) / 2 = 0.75 of the width.
  EXPECT_NEAR(camera->WorldToViewportPoint({0.5f, 0, 5}).x, 0.75f, 1e-5f);
  camera->ResetProjectionMatrix();
  EXPECT_NE(camera->projectionMatrix(), automatic);  // now follows the new field of view

  const engine::Mat4 view = glm::translate(engine::Mat4(1.0f), Vec3(0, -100, 0));
  camera->SetWorldToCameraMatrix(view);
  EXPECT_EQ(camera->worldToCameraMatrix(), view);
  // A view matrix moves the world, not the camera: shifting everything down by 100 is the same as
  // standing at y = 100. The transform is still at the origin, so the position must come from the
  // matrix.
  EXPECT_NEAR(camera->viewPosition().y, 100.0f, 1e-4f);
  camera->ResetWorldToCameraMatrix();
  EXPECT_NEAR(camera->viewPosition().y, 0.0f, 1e-4f);
}

TEST_F(CameraTest, ObliqueProjectionMakesThePlaneItsNearPlane) {
  Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
  // Camera space looks down -z; the plane z = -5 facing the camera's view keeps what lies beyond.
  const engine::Vec4 plane(0, 0, -1, -5);
  const engine::Mat4 oblique = camera->CalculateObliqueMatrix(plane);
  auto depth = [&](const Vec3& cameraSpace) {
    const engine::Vec4 clip = oblique * engine::Vec4(cameraSpace, 1);
    return clip.z / clip.w;
  };
  EXPECT_NEAR(depth({1, 2, -5}), -1.0f, 1e-4f);    // on the clip plane: the new near plane
  EXPECT_LT(depth({0, 0, -4}), -1.0f);             // in front of the plane: clipped
  EXPECT_GT(depth({0, 0, -50}), -1.0f);
  EXPECT_LT(depth({0, 0, -50}), 1.0f);
  // Moving the near plane must not upset the depth order: farther points still get larger values.
  EXPECT_LT(depth({0, 0, -20}), depth({0, 0, -50}));
}

TEST_F(CameraTest, CamerasListInDepthOrderAndMainIsTheTaggedOne) {
  Camera* front = MakeCamera({0, 0, 0}, {0, 0, 0}, "Front");
  front->depth = 5;
  Camera* back = MakeCamera({0, 0, 0}, {0, 0, 0}, "Back");
  back->depth = -1;
  Camera* off = MakeCamera({0, 0, 0}, {0, 0, 0}, "Off");
  off->SetEnabled(false);
  Camera* middle = MakeCamera({0, 0, 0}, {0, 0, 0}, "Middle");
  middle->object().tag = "MainCamera";
  // Middle keeps its default depth, which sorts between -1 and 5. The cameras were made in another
  // order, so creation order would fail here, and the disabled one is left out.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{back, middle, front}));
  EXPECT_EQ(Camera::main(), middle);
  middle->SetEnabled(false);
  // No other enabled camera stands in when the tagged one is off.
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
