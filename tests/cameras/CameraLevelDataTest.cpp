/*
 * Loads a small scene from JSON text written to a temporary folder, then runs it and checks that
 * the values in the data reached the cameras. A long run comes first so the damped chase view can
 * settle. The view is switched only after that pose is measured, since switching takes the camera
 * away from it.
 */
#include <fstream>

#include "cameras/CameraTestScene.h"
#include "cameras/ChildCameraPosition.h"
#include "cameras/MinimapFollowTarget.h"
#include "cameras/PlayerCamera.h"
#include "engine/core/LevelData.h"
#include "support/TempDir.h"

namespace cameras_test {
namespace {

using engine::Vec3;

// Designers set the cameras up in scene files and vehicle templates: the field and enum names
// there are the code's, and a marker placed in data is a view like any other.
TEST_F(CameraTest, CamerasAreSetUpFromLevelData) {
  testing_support::TempDir dir;
  std::ofstream(dir / "Cameras.json") << R"({"objects": [
    {"name": "Bus", "tag": "Player", "rotation": [0, 90, 0], "children": [
      {"name": "Cab", "position": [0.4, 1.8, 2], "components": [{"type": "ChildCameraPosition", "mode": "FirstPerson"}]},
      {"name": "Rear", "position": [0, 3, -9], "components": [{"type": "ChildCameraPosition"}]}]},
    {"name": "PlayerCamera", "components": [{"type": "Camera"},
      {"type": "PlayerCamera", "distance": 7, "height": 2, "xMaxLimit": 45, "cameraMode": "Chase"}]},
    {"name": "Minimap", "rotation": [90, 0, 0], "components": [{"type": "Camera"},
      {"type": "MinimapFollowTarget", "height": 80, "followPosition": true}]}]})";
  engine::LevelData::LoadScene(scene(), dir / "Cameras.json");
  RunSeconds(10);

  auto* camera = scene().Find("PlayerCamera")->GetComponent<PlayerCamera>();
  ASSERT_NE(camera, nullptr);
  // The bus is yawed 90 degrees and so faces +X: 7 behind and 2 up is (-7, 2, 0).
  EXPECT_NEAR(glm::distance(Position(camera), Vec3(-7, 2, 0)), 0, 1e-3f);
  ASSERT_EQ(camera->fixedCamPosition.size(), 2u);
  EXPECT_EQ(camera->fixedCamPosition[0]->GetComponent<ChildCameraPosition>()->mode, CameraMode::FirstPerson);
  // Rear names no mode in the data, so it shows the marker's default.
  EXPECT_EQ(camera->fixedCamPosition[1]->GetComponent<ChildCameraPosition>()->mode, CameraMode::Fixed);

  camera->SwitchCameras();
  camera->orbitX = 1;
  RunSeconds(1);
  EXPECT_EQ(camera->cameraMode, CameraMode::FirstPerson);
  // A second at full axis would turn the head past 45, so x stops exactly on xMaxLimit.
  EXPECT_EQ(camera->x, 45);

  auto* minimap = scene().Find("Minimap")->GetComponent<MinimapFollowTarget>();
  EXPECT_NEAR(glm::distance(Position(minimap), Vec3(0, 80, 0)), 0, 1e-5f);
}

}  // namespace
}  // namespace cameras_test
