/*
 * Builds a race scene and checks which camera the manager leaves on and where the audio listener
 * goes. Activating the grid or player camera disables the other, and the listener rides on the
 * player camera once that is active. The minimap depends on the race state instead, so a frame
 * runs after each change of state before its camera is checked.
 */
#include "cameras/CameraManager.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/Scene.h"
#include "race/RaceFlowScene.h"
#include "support/GameTest.h"

namespace {

class CameraManagerTest : public testing_support::GameTest {};

TEST_F(CameraManagerTest, ActivatingACameraSwitchesTheOthersOffAndCarriesTheOneListener) {
  // Both exist before the race is built, so the one listener left after a frame is neither of
  // these.
  Create("Old Ears")->AddComponent<engine::AudioListener>();
  Create("More Ears")->AddComponent<engine::AudioListener>();
  race_test::RaceScene race;
  race.Build(scene(), 2, RaceManager::RaceType::Circuit, 1);
  RunFrames(1);
  const auto listeners = scene().FindComponents<engine::AudioListener>();
  ASSERT_EQ(listeners.size(), 1u);
  EXPECT_EQ(listeners[0]->object().name, "AudioListener");

  CameraManager* cameras = race.cameras;
  cameras->ActivateStartingGridCamera();
  EXPECT_TRUE(cameras->startingGridCamera->enabled());
  EXPECT_FALSE(cameras->playerCamera->enabled());
  cameras->ActivatePlayerCamera();
  EXPECT_FALSE(cameras->startingGridCamera->enabled());
  EXPECT_TRUE(cameras->playerCamera->enabled());
  engine::SceneObject& ears = cameras->audioListener->object();
  EXPECT_EQ(ears.parent(), &cameras->playerCamera->object());
  // Zero in the parent's frame: the ears sit exactly at the camera, with no offset left from an
  // earlier place.
  EXPECT_EQ(ears.transform().localPosition, engine::Vec3(0));

  // No cinematic camera: a replay start leaves the player camera on and the listener put.
  cameras->ActivateCinematicCamera();
  EXPECT_TRUE(cameras->playerCamera->enabled());
  EXPECT_EQ(ears.parent(), &cameras->playerCamera->object());
}

TEST_F(CameraManagerTest, TheMinimapShowsOnlyWhileRacing) {
  race_test::RaceScene race;
  race.Build(scene(), 2, RaceManager::RaceType::Circuit, 1);
  auto* minimap = Create("Minimap")->AddComponent<engine::Camera>();
  race.cameras->minimapCamera = minimap;
  RunFrames(2);
  EXPECT_TRUE(minimap->enabled());
  race.manager->PauseRace();
  RunFrames(1);
  EXPECT_FALSE(minimap->enabled());
  // PauseRace toggles, so this second call resumes the race.
  race.manager->PauseRace();
  RunFrames(1);
  EXPECT_TRUE(minimap->enabled());
}

}  // namespace
