/*
 * Places the camera each late update by one of three views of the target vehicle. FindTarget
 * gathers the vehicle, its rigid body and its marked placements together, and index selects among
 * those placements, with -1 standing for the chase view. SwitchCameras steps index and
 * CycleCameraPositions turns it into a cameraMode, so the two must stay in agreement. After the
 * last placement the view returns to chase and, during replay playback, control passes to the
 * cinematic camera through CameraManager.
 */
#include "cameras/PlayerCamera.h"

#include "cameras/CameraManager.h"
#include "cameras/CameraMath.h"
#include "cameras/ChildCameraPosition.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "race/RaceManager.h"
#include "replay/ReplayManager.h"
#include "vehicles/Car_Controller.h"

using camera_math::Lerp;
using camera_math::LerpAngle;

void PlayerCamera::OnStart() {
  // SwitchCameras counts up from -1, so its first step lands on placement 0.
  index = -1;
  // Other cameras in the scene draw over the player's view.
  if (auto* camera = GetComponent<engine::Camera>()) camera->depth = -1;
}

void PlayerCamera::OnUpdate() {
  if (!target) FindTarget();
}

// Runs just while target is unset. Code that assigns target directly bypasses it, and then rigid
// and the placements are not gathered.
void PlayerCamera::FindTarget() {
  engine::SceneObject* player = scene().FindWithTag("Player");
  if (!player) return;
  target = player;
  rigid = player->GetComponent<engine::Rigidbody>();
  CollectPlacements();
}

// The order here is the order in which the player steps through the views: the vehicle itself if
// it is marked, then its descendants.
void PlayerCamera::CollectPlacements() {
  if (target->GetComponent<ChildCameraPosition>()) fixedCamPosition.emplace_back(target.get());
  for (engine::SceneObject* child : target->Descendants(false)) {
    if (child->GetComponent<ChildCameraPosition>()) fixedCamPosition.emplace_back(child);
  }
}

void PlayerCamera::OnLateUpdate() {
  if (!target) return;
  const float dt = engine::Time::deltaTime();
  switch (cameraMode) {
    case CameraMode::Chase: ChaseView(dt); break;
    case CameraMode::Fixed: FixedView(); break;
    case CameraMode::FirstPerson: FirstPersonView(dt); break;
  }
}

void PlayerCamera::ChaseView(float dt) {
  engine::Transform& vehicle = target->transform();
  engine::Transform& self = transform();
  const engine::Vec3 vehiclePosition = vehicle.position();
  const float vehicleYaw = camera_math::Yaw(vehicle.rotation());

  // Waiting on the grid: the race has not started and the bus is not released yet (a time
  // trial's bus drives to its line at once, and gets the chase view).
  const Car_Controller* car = target->GetComponent<Car_Controller>();
  const bool onGrid = gridDistance > 0 && car && !car->controllable && RaceManager::instance &&
                      !RaceManager::instance->raceStarted;
  wantedHeight = vehiclePosition.y + (onGrid ? gridHeight : height);
  // Height and heading are read back from the transform, so the chase eases from wherever the
  // camera is, even after a fixed view. The distance is carried in currentDistance instead.
  currentHeight = self.position().y;
  currentRotationAngle = camera_math::Yaw(self.rotation());
  if (!lookLeft && !lookRight && !lookBack) wantedRotationAngle = vehicleYaw;

  // Easing follows the shorter arc: from 350 to 10 degrees with a factor of 0.05 it moves 1 degree
  // to 351, rather than back through 180.
  currentRotationAngle = LerpAngle(currentRotationAngle, wantedRotationAngle, dt * rotationDamping);
  currentHeight = Lerp(currentHeight, wantedHeight, heightDamping * dt);

  const engine::Vec3 velocity = rigid ? rigid->velocity() : engine::Vec3(0);
  float goalDistance = onGrid ? gridDistance : distance;
  // The camera falls back as the vehicle speeds up: at a speed of 20 the default multiplier adds 1
  // to the goal distance of 5.
  if (distanceBasedOnVelocity) goalDistance += glm::length(velocity) * distanceMultiplier;
  currentDistance = Lerp(currentDistance, goalDistance, distanceZoomSpeed * dt);

  currentRotation = camera_math::YawRotation(currentRotationAngle);
  velocityDir = vehicle.InverseTransformDirection(velocity);

  // A look flag holds the aim for the next frame, so the swing is damped like any other turn.
  if (lookLeft) wantedRotationAngle = vehicleYaw - 90;
  if (lookRight) wantedRotationAngle = vehicleYaw + 90;
  // The flags are tested in turn and the last one set wins, so looking back overrides left and
  // right.
  if (lookBack) wantedRotationAngle = vehicleYaw + 180;

  wantedPosition = {vehiclePosition.x, currentHeight, vehiclePosition.z};
  // The offset runs along the eased heading alone, so the vehicle's pitch and roll do not swing
  // the camera; its height comes from wantedPosition.
  self.SetPosition(wantedPosition - currentRotation * engine::math::kForward * currentDistance);
  self.LookAt(vehiclePosition + engine::math::kUp * lookAtHeight);
}

// Returns nullptr for the chase index -1, for an index past the end and for an empty entry. The
// callers then leave the camera where it is.
engine::SceneObject* PlayerCamera::Placement() const {
  if (index < 0 || index >= static_cast<int>(fixedCamPosition.size())) return nullptr;
  return fixedCamPosition[index].get();
}

void PlayerCamera::FixedView() {
  engine::SceneObject* placement = Placement();
  if (!placement) return;
  transform().SetPositionAndRotation(placement->transform().position(), placement->transform().rotation());
}

void PlayerCamera::FirstPersonView(float dt) {
  if (allowOrbit) {
    x += orbitX * xSpeed * dt;
    y -= orbitY * ySpeed * dt;
  }
  // Any orbit input restarts the timer, even when allowOrbit is off. After one second without
  // input the head eases back to the centre: with dt at 0.02 each frame removes 5 percent, so 40
  // degrees becomes 38.
  if (orbitX != 0 || orbitY != 0) {
    autoSnapTimer = 0;
  } else {
    autoSnapTimer += dt;
    if (autoSnapTimer >= 1 && autoSnapRotation) {
      x = Lerp(x, 0, dt * 2.5f);
      y = Lerp(y, 0, dt * 2.5f);
    }
  }
  // The limits apply before the placement is looked up, so the stored angles stay in range even
  // when there is none to show.
  y = ClampAngle(y, yMinLimit, yMaxLimit);
  x = ClampAngle(x, xMinLimit, xMaxLimit);

  engine::SceneObject* placement = Placement();
  if (!placement) return;
  const engine::Transform& seat = placement->transform();
  // The head turn is applied in the placement's own frame, so the view keeps tilting with the
  // vehicle.
  transform().SetPositionAndRotation(seat.position(), seat.rotation() * engine::math::FromEuler({y, x, 0}));
}

// Takes off at most one full turn before limiting: 370 becomes 10, but 730 becomes 370 and ends at
// max. min must not exceed max, as std::clamp requires.
float PlayerCamera::ClampAngle(float angle, float min, float max) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return std::clamp(angle, min, max);
}

void PlayerCamera::CycleCameraPositions() {
  const int n = static_cast<int>(fixedCamPosition.size());
  // With two placements, index 0 and 1 show them and 2 falls through to the chase view. With none,
  // the first step already returns to chase.
  if (index >= 0 && index < n) {
    const engine::SceneObject* placement = fixedCamPosition[index].get();
    const auto* marker = placement ? placement->GetComponent<ChildCameraPosition>() : nullptr;
    // Only a first-person marker gives the head turn; a placement marked Chase, or one without a
    // marker, is shown as a fixed view.
    cameraMode = marker && marker->mode == CameraMode::FirstPerson ? CameraMode::FirstPerson : CameraMode::Fixed;
    return;
  }
  cameraMode = CameraMode::Chase;
  // Resetting before the hand-over means the player camera opens on the chase view when it is next
  // activated.
  index = -1;
  const ReplayManager* replay = ReplayManager::instance.get();
  if (replay && replay->replayState == ReplayManager::ReplayState::Playing) {
    if (CameraManager* cameras = CameraManager::instance.get()) cameras->ActivateCinematicCamera();
  }
}

void PlayerCamera::SwitchCameras() {
  ++index;
  CycleCameraPositions();
}

void PlayerCamera::Describe(engine::TypeBuilder<PlayerCamera>& type) {
  type.Field("cameraMode", &PlayerCamera::cameraMode);
  type.Field("rigid", &PlayerCamera::rigid);
  type.Field("target", &PlayerCamera::target);
  type.Field("distance", &PlayerCamera::distance);
  type.Field("height", &PlayerCamera::height);
  type.Field("lookAtHeight", &PlayerCamera::lookAtHeight);
  type.Field("gridDistance", &PlayerCamera::gridDistance);
  type.Field("gridHeight", &PlayerCamera::gridHeight);
  type.Field("heightDamping", &PlayerCamera::heightDamping);
  type.Field("rotationDamping", &PlayerCamera::rotationDamping);
  type.Field("distanceZoomSpeed", &PlayerCamera::distanceZoomSpeed);
  type.Field("distanceMultiplier", &PlayerCamera::distanceMultiplier);
  type.Field("distanceBasedOnVelocity", &PlayerCamera::distanceBasedOnVelocity);
  type.Field("currentDistance", &PlayerCamera::currentDistance);
  type.Field("wantedRotationAngle", &PlayerCamera::wantedRotationAngle);
  type.Field("wantedHeight", &PlayerCamera::wantedHeight);
  type.Field("currentRotationAngle", &PlayerCamera::currentRotationAngle);
  type.Field("currentHeight", &PlayerCamera::currentHeight);
  type.Field("currentRotation", &PlayerCamera::currentRotation);
  type.Field("wantedPosition", &PlayerCamera::wantedPosition);
  type.Field("velocityDir", &PlayerCamera::velocityDir);
  type.Field("lookLeft", &PlayerCamera::lookLeft);
  type.Field("lookRight", &PlayerCamera::lookRight);
  type.Field("lookBack", &PlayerCamera::lookBack);
  type.Field("xSpeed", &PlayerCamera::xSpeed);
  type.Field("ySpeed", &PlayerCamera::ySpeed);
  type.Field("yMinLimit", &PlayerCamera::yMinLimit);
  type.Field("yMaxLimit", &PlayerCamera::yMaxLimit);
  type.Field("xMinLimit", &PlayerCamera::xMinLimit);
  type.Field("xMaxLimit", &PlayerCamera::xMaxLimit);
  type.Field("x", &PlayerCamera::x);
  type.Field("y", &PlayerCamera::y);
  type.Field("allowOrbit", &PlayerCamera::allowOrbit);
  type.Field("autoSnapRotation", &PlayerCamera::autoSnapRotation);
  type.Field("orbitX", &PlayerCamera::orbitX);
  type.Field("orbitY", &PlayerCamera::orbitY);
  type.Field("autoSnapTimer", &PlayerCamera::autoSnapTimer);
  type.Field("fixedCamPosition", &PlayerCamera::fixedCamPosition);
  type.Field("index", &PlayerCamera::index);
  type.Method("CycleCameraPositions", &PlayerCamera::CycleCameraPositions);
  type.Method("SwitchCameras", &PlayerCamera::SwitchCameras);
}
