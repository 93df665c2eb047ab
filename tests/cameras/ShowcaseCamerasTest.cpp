/*
 * Checks two cameras that circle a vehicle, driven frame by frame with scripted touches and mouse
 * moves. MenuCamera keeps wanted values (velX, velY, newDistance) that input changes at once,
 * while x, y and distance ease after them, so the tests read the wanted values right after the
 * input and the settled ones much later. CameraMove2 instead turns by x degrees each frame and
 * zooms through its field of view. Tests that loop over cases share one scene, so each case builds
 * its own camera and vehicle and destroys both before the next.
 */
#include <vector>

#include "cameras/CameraMove2.h"
#include "cameras/CameraTestScene.h"
#include "cameras/MenuCamera.h"
#include "engine/input/ScriptedInput.h"

namespace cameras_test {
namespace {

using engine::Vec3;

class ShowcaseCamerasTest : public CameraTest {
 protected:
  // The showcase stands away from the origin by default, so a camera that circled the origin
  // instead of its target would fail the position check.
  MenuCamera* Menu(const Vec3& showcase = {2, 0, 3}) {
    engine::SceneObject* bus = Create("Showcase");
    bus->transform().localPosition = showcase;
    MenuCamera* camera = CameraWith<MenuCamera>("MenuCamera");
    camera->target = bus;
    return camera;
  }

  // The camera starts 8 units behind the bus and 2 above it: (3, 2, -5) against (3, 0, 3). The
  // spin test expects that radius and height to survive 601 frames.
  CameraMove2* Turntable(float fieldOfView = 60) {
    engine::SceneObject* bus = Create("Bus");
    bus->transform().localPosition = {3, 0, 3};
    engine::SceneObject* object = Create("Main Camera");
    object->tag = "MainCamera";
    object->transform().localPosition = {3, 2, -5};
    object->AddComponent<engine::Camera>()->fieldOfView = fieldOfView;
    auto* turntable = object->AddComponent<CameraMove2>();
    turntable->vehicleRoot = bus;
    return turntable;
  }
};

TEST_F(ShowcaseCamerasTest, MenuCameraOpensAtItsOpeningView) {
  MenuCamera* camera = Menu();
  // Fifteen seconds without input let the easing finish, so the tight tolerances below hold.
  RunSeconds(15);
  EXPECT_TRUE(camera->allowTouchOrbit);
  EXPECT_TRUE(camera->canOrbit);
  EXPECT_NEAR(camera->x, -4, 1e-3f);
  EXPECT_NEAR(camera->y, 18, 1e-3f);
  EXPECT_NEAR(camera->distance, 5, 1e-5f);
  const engine::Quat rotation = engine::math::FromEuler({camera->y, camera->x, 0});
  EXPECT_NEAR(glm::distance(Position(camera), Vec3(2, 0, 3) + rotation * Vec3(0, 0, -5)), 0, 1e-4f);
  EXPECT_NEAR(glm::dot(Forward(camera), rotation * engine::math::kForward), 1, 1e-5f);
}

// Whatever is asked of it, the pitch stays within -20..80.
TEST_F(ShowcaseCamerasTest, MenuCameraPitchStaysWithinItsLimits) {
  struct Case {
    float askedPitch, settledPitch;
  };
  for (const Case& c : std::vector<Case>{{200, 80}, {-100, -20}, {45, 45}}) {
    SCOPED_TRACE(c.askedPitch);
    MenuCamera* camera = Menu();
    RunFrames(1);
    camera->SetValues(30, c.askedPitch);
    // Tracking the extremes as well as the final pitch catches an overshoot in the middle of the
    // ease, which the settled value alone would hide.
    float lowest = 0, highest = 0;
    for (int frame = 0; frame < 900; ++frame) {
      RunFrames(1);
      lowest = std::min(lowest, camera->y), highest = std::max(highest, camera->y);
    }
    EXPECT_NEAR(camera->y, c.settledPitch, 1e-3f);
    EXPECT_NEAR(camera->x, 30, 1e-3f);
    EXPECT_GE(lowest, -20);
    EXPECT_LE(highest, 80);
    EXPECT_GE(camera->velY, -20);
    EXPECT_LE(camera->velY, 80);
    scene().Destroy(&camera->object());
    scene().Destroy(camera->target.get());
    RunFrames(1);
  }
}

// A single moving finger drags the wanted angles; a resting finger, two fingers or a drag
// over a panel leave them alone.
TEST_F(ShowcaseCamerasTest, MenuCameraOrbitsUnderOneMovingFinger) {
  struct Case {
    int fingers;
    engine::Vec2 move;
    bool overPanel;
    float velX, velY;  // after the frame of the move
  };
  // A pixel of finger travel turns the wanted angles by 2.4 degrees: a move of (10, 5) adds 24 to
  // velX and takes 12 from velY. The last case would reach 18 - 240 = -222, so it ends at the
  // lower limit, -20.
  for (const Case& c : std::vector<Case>{{1, {10, 5}, false, -4 + 24, 18 - 12},
                                         {1, {0, 0}, false, -4, 18},
                                         {2, {10, 5}, false, -4, 18},
                                         {1, {10, 5}, true, -4, 18},
                                         {1, {0, 100}, false, -4, -20}}) {
    SCOPED_TRACE(c.fingers * 100 + c.move.x + c.overPanel * 1000);
    MenuCamera* camera = Menu();
    RunFrames(1);
    // The argument false stands for a pointer that is over a panel.
    if (c.overPanel) camera->MouseOverRectTransform(false);
    for (int finger = 0; finger < c.fingers; ++finger) engine::ScriptedInput::BeginTouch(finger, {500.0f + 200 * finger, 300});
    RunFrames(1);  // the fingers land
    EXPECT_NEAR(camera->velX, -4, 1e-5f);
    for (int finger = 0; finger < c.fingers; ++finger) {
      engine::ScriptedInput::MoveTouch(finger, engine::Vec2(500.0f + 200 * finger, 300) + c.move);
    }
    RunFrames(1);
    EXPECT_NEAR(camera->velX, c.velX, 1e-4f);
    EXPECT_NEAR(camera->velY, c.velY, 1e-4f);
    for (int finger = 0; finger < c.fingers; ++finger) engine::ScriptedInput::EndTouch(finger);
    scene().Destroy(&camera->object());
    scene().Destroy(camera->target.get());
    RunFrames(2);
  }
}

TEST_F(ShowcaseCamerasTest, MenuCameraWithMouseOrbitsWhileTheRightButtonIsHeld) {
  MenuCamera* camera = Menu();
  RunFrames(1);
  camera->allowTouchOrbit = false;
  // Gives the mouse a known place first, so that the two steps after it are equal moves of (10,
  // -5), one with the button up and one with it held.
  engine::ScriptedInput::MoveMouse({100, 100});
  RunFrames(1);
  engine::ScriptedInput::MoveMouse({110, 95});
  RunFrames(1);
  EXPECT_NEAR(camera->velX, -4, 1e-5f);  // button up: no orbit
  engine::ScriptedInput::PressMouseButton(1);
  engine::ScriptedInput::MoveMouse({120, 90});
  RunFrames(1);
  EXPECT_TRUE(camera->orbit);
  // A mouse pixel counts 0.24 degrees, a tenth of the touch rate. The pitch runs against the y
  // move, so -5 gives +1.2.
  EXPECT_NEAR(camera->velX, -4 + 2.4f, 1e-4f);
  EXPECT_NEAR(camera->velY, 18 + 1.2f, 1e-4f);
}

// The scroll acts after the clamp, so one frame may aim past a limit; the next frame pulls the
// wanted distance back inside and the camera eases there.
TEST_F(ShowcaseCamerasTest, MenuCameraZoomsWithinItsLimits) {
  struct Case {
    float scroll, aimedFirst, settled;
  };
  // One unit of scroll moves the wanted distance by 8, starting from 5: 5 - 8 = -3 is pulled up to
  // 0.5, 5 + 16 = 21 down to 15, and 5 - 2 = 3 is within the limits and stays.
  for (const Case& c : std::vector<Case>{{1, -3, 0.5f}, {-2, 21, 15}, {0.25f, 3, 3}}) {
    SCOPED_TRACE(c.scroll);
    MenuCamera* camera = Menu();
    RunFrames(1);
    engine::ScriptedInput::SetAxis("Mouse ScrollWheel", c.scroll);
    RunFrames(1);
    EXPECT_NEAR(camera->newDistance, c.aimedFirst, 1e-5f);
    // The scroll must end here, or the next frame would add it again after the clamp.
    engine::ScriptedInput::ClearAxis("Mouse ScrollWheel");
    RunFrames(1);
    EXPECT_NEAR(camera->newDistance, c.settled, 1e-5f);
    RunSeconds(15);
    EXPECT_NEAR(camera->distance, c.settled, 1e-3f);
    EXPECT_NEAR(glm::distance(Position(camera), camera->target->transform().position()), c.settled, 1e-3f);
    scene().Destroy(&camera->object());
    scene().Destroy(camera->target.get());
    RunFrames(1);
  }
}

// -370 + 360 = -10 is within the limits, 440 - 360 = 80 lands on the upper one, and -30 needs no
// wrap and is cut to -20.
TEST(MenuCameraClampAngle, WrapsOnceThenClamps) {
  EXPECT_EQ(MenuCamera::ClampAngle(-370, -20, 80), -10);
  EXPECT_EQ(MenuCamera::ClampAngle(440, -20, 80), 80);
  EXPECT_EQ(MenuCamera::ClampAngle(-30, -20, 80), -20);
}

// Left alone the turntable settles to 0.1 degree a frame with the main camera at 60 degrees;
// a finger dragged left reverses the spin, at most 10 degrees a frame, and zooms to 50.
TEST_F(ShowcaseCamerasTest, TurntableSpinsAndAFingerTakesOver) {
  struct Case {
    int fingers;
    float dragPerFrame;  // pixels, horizontally
    float startFieldOfView;
    float spin, fieldOfView;
  };
  // The spin is 5 degrees per pixel, cut at 10 either way: -1 gives -5, while -3 and 3 would give
  // -15 and 15. Two fingers count as none. The dragged cases start above and below 50, so the zoom
  // is seen to close in from both sides.
  for (const Case& c : std::vector<Case>{{0, 0, 45, 0.1f, 60},
                                         {2, -3, 60, 0.1f, 60},
                                         {1, -3, 60, -10, 50},
                                         {1, -1, 70, -5, 50},
                                         {1, 3, 45, 10, 50}}) {
    SCOPED_TRACE(c.fingers * 100 + c.dragPerFrame);
    CameraMove2* turntable = Turntable(c.startFieldOfView);
    // Starting at x = 2000 keeps the leftward drag on positive coordinates: 601 frames at -3 end
    // at 197.
    for (int finger = 0; finger < c.fingers; ++finger) engine::ScriptedInput::BeginTouch(finger, {2000.0f, 300.0f + 100 * finger});
    auto drag = [&](int frame) {
      for (int finger = 0; finger < c.fingers; ++finger) {
        engine::ScriptedInput::MoveTouch(finger, {2000 + c.dragPerFrame * frame, 300.0f + 100 * finger});
      }
    };
    for (int frame = 1; frame <= 600; ++frame) {
      drag(frame);
      RunFrames(1);
    }
    EXPECT_NEAR(turntable->x, c.spin, 1e-4f);
    EXPECT_NEAR(turntable->GetComponent<engine::Camera>()->fieldOfView, c.fieldOfView, 1e-3f);

    // The turn is per frame, about the vertical through the vehicle, keeping the radius.
    const Vec3 pivot(3, 0, 3);
    const Vec3 before = Position(turntable) - pivot;
    // The drag goes on without a break, so the measured frame still turns at the settled speed.
    drag(601);
    RunFrames(1);
    const Vec3 after = Position(turntable) - pivot;
    EXPECT_NEAR(AngleBetween(Heading(before), Heading(after)), c.spin, 1e-3f);
    EXPECT_NEAR(glm::length(Horizontal(after)), 8, 1e-3f);
    EXPECT_NEAR(after.y, 2, 1e-4f);

    for (int finger = 0; finger < c.fingers; ++finger) engine::ScriptedInput::EndTouch(finger);
    scene().Destroy(&turntable->object());
    scene().Destroy(turntable->vehicleRoot.get());
    RunFrames(2);
  }
}

// A finger that rests without moving changes nothing: neither the spin nor the zoom.
TEST_F(ShowcaseCamerasTest, TurntableIgnoresARestingFinger) {
  CameraMove2* turntable = Turntable(55);
  // 3 and 55 match neither the idle goals nor the dragged ones, so the slightest easing would
  // break the exact comparisons.
  turntable->x = 3;
  engine::ScriptedInput::BeginTouch(0, {400, 300});
  RunSeconds(2);
  EXPECT_EQ(turntable->x, 3);
  EXPECT_EQ(turntable->GetComponent<engine::Camera>()->fieldOfView, 55);
}

}  // namespace
}  // namespace cameras_test
