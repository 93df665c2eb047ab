#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"

namespace engine {
class Collider;
class Rigidbody;
struct Collision;
}  // namespace engine

class Car_Controller;
class Motorbike_Controller;
class Statistics;

// The computer driver. It aims at a point near the racer's look-ahead target, slows for
// bends, spins and brake zones, watches seven rays for walls and racers, overtakes, backs
// out of blockages, asks for a respawn when stuck and fires nitro at nitro triggers. Like
// the player it only ever writes the vehicle's input fields.
class OpponentControl : public engine::Component {
 public:
  enum class AiDifficulty : int { Custom = 0, Easy = 1, Meduim = 2, Hard = 3 };
  enum class AiState : int { FollowingPath = 0, Overtaking = 1 };

  AiDifficulty difficulty = AiDifficulty::Meduim;
  AiState aiState = AiState::FollowingPath;
  engine::Ref<Statistics> stats;
  engine::Ref<Car_Controller> car_controller;
  engine::Ref<Motorbike_Controller> bike_controller;
  float accelerationSensitivity = 1;
  float accelerationWander = 0.1f;
  float accelerationFluctationRate = 0.5f;
  float brakeSensitivity = 1;
  float steerSensitivity = 0.01f;
  float avoidanceSensitivity = 0.1f;
  float maxWanderDistance = 3;
  float wanderRate = 0.1f;
  float cautionSpeed = 0.3f;
  float overtakeStrength = 1.5f;
  float nitroProbability = 0.5f;
  float cautionAngle = 45;
  float cautionAmount = 30;
  float maxOvertakeTime = 5;
  bool randomBehaviour = true;
  float forwardDistance = 18;
  float forwardLateralDistance = 1.5f;
  float sidewayDistance = 2.5f;
  float angleDistance = 8;
  float sensorHeight = 0;
  float respawnTime = 10;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<engine::SceneObject> overtakeTarget;
  engine::Vec3 offsetTargetPos{0, 0, 0};
  engine::Vec3 steerVector{0, 0, 0};
  engine::Vec3 lastStuckPos{0, 0, 0};
  float newSteer = 0;
  float avoidanceSteer = 0;
  float avoidOffset = 0;
  float randomValue = 0;
  float requiredSpeed = 0;
  float aproachingAngle = 0;
  float spinningAngle = 0;
  float cautionRequired = 0;
  float throttleSensitvity = 0;
  float throttle = 0;
  float targetAngle = 0;
  float stuckTimer = 0;
  float reverseTimer = 0;
  float topSpeed = 0;
  float currentSpeed = 0;
  float brakeSpeed = 50;
  float overtakeCounter = 0;
  bool overtakeNow = false;
  bool reverse = false;
  bool somethingFront = false;
  bool somethingLeft = false;
  bool somethingRight = false;
  bool brakezone = false;
  // In a drift race the driver throws the tail out into bends: it pulls driftHandbrake once
  // the bend ahead turns more than driftEntryAngle degrees and the bus is faster than
  // driftEntrySpeed (its own unit), and holds the slide through the bend until the bend
  // ahead turns less than driftExitAngle.
  float driftHandbrake = 1;
  float driftEntryAngle = 12;
  float driftEntrySpeed = 25;
  float driftExitAngle = 4;
  float handbrake = 0;

  // Custom keeps the designer's values; the others overwrite the gains, the throttle noise
  // and the nitro appetite.
  void SetDifficulty(AiDifficulty _difficulty);
  void RandomizeAIBehaviour();
  // Throttle and brake come from one signed value: the positive part drives, the negative
  // part brakes.
  void FeedInput(float motor, float brake, float steer);

  void AttemptOvertake();
  void EndOvertake();
  void Reverse();
  void UseNitro(float time);
  static float PositionDifference(const engine::Vec3& lastPos, const engine::Vec3& currPos);
  void RespawnRacer();

  static void Describe(engine::TypeBuilder<OpponentControl>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnPhysicsStep() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void ReadVehicle();
  void Navigate();
  // The handbrake of this step: only a drift race asks for one.
  float DriftHandbrake() const;
  void Sensors();
  void CheckIfStuck();
  // The nearest hit along one ray that is not part of this vehicle; a racer hit also
  // names the racer.
  bool Sense(const engine::Vec3& origin, const engine::Vec3& direction, float reach,
             engine::SceneObject** racer) const;
  void EndOvertakeAttempt();

  engine::Sequence Overtaking();
  engine::Sequence Reversing();
  engine::Sequence Nitro(float time);
  // The vehicle's nitro flag: the car's, else the bike's; re-read after a wait.
  bool* NitroSwitch() const;

  engine::Ref<engine::Rigidbody> body_;
  engine::SequenceId overtakeSequence_ = 0;
};
