/*
 * Drives a car or motorbike by writing its input fields, on two clocks. The physics step reads the
 * vehicle's speeds, aims at a point beside the target held by Statistics, and turns the speed and
 * angle errors into throttle, brake, handbrake and steering. The frame update casts rays that
 * leave obstacle flags and a steering push for the following physics steps, then counts how long
 * the vehicle has hardly moved. Overtaking, reversing and nitro run as sequences over several
 * frames and reach the two loops through shared fields such as aiState, avoidOffset and reverse.
 * Without stats neither loop does anything.
 */
#include "ai/OpponentControl.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ai/Brakezone.h"
#include "engine/core/Layers.h"
#include "engine/core/PerlinNoise.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/VehicleControls.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

constexpr float kRadToDeg = 57.29578f;

// Vehicles are compared by their topmost object, so a hit on a child part counts as a hit on the
// whole vehicle.
SceneObject& RootOf(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent()) root = root->parent();
  return *root;
}

// The unsigned angle between two directions, 0..180 degrees; 0 when either is zero.
float AngleBetween(const Vec3& a, const Vec3& b) {
  const float lengths = glm::length(a) * glm::length(b);
  // Written as a negated test so that a NaN length also ends here instead of reaching the
  // division.
  if (!(lengths > 0)) return 0;
  // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN; the clamp
  // prevents that.
  return std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)) * kRadToDeg;
}

// Sign with 0 counted as positive.
float SignOf(float value) { return value >= 0 ? 1.0f : -1.0f; }

}  // namespace

void OpponentControl::OnCreate() {
  // References already set are kept; only the empty ones are looked up on this object.
  if (!stats) stats = GetComponent<Statistics>();
  if (!car_controller) car_controller = GetComponent<Car_Controller>();
  if (!bike_controller) bike_controller = GetComponent<Motorbike_Controller>();
  body_ = GetComponent<engine::Rigidbody>();
  // Used as the second noise coordinate, so drivers sharing the same clock still wander
  // differently.
  randomValue = engine::Random::Global().Value() * 100;
}

void OpponentControl::OnStart() {
  SetDifficulty(difficulty);
  RandomizeAIBehaviour();
}

void OpponentControl::SetDifficulty(AiDifficulty _difficulty) {
  // Returns before the field is written, so asking for Custom leaves the previous difficulty in
  // place as well as the gains.
  if (_difficulty == AiDifficulty::Custom) return;
  difficulty = _difficulty;
  engine::Random& random = engine::Random::Global();
  switch (_difficulty) {
    case AiDifficulty::Easy:
      accelerationSensitivity = 0.5f;
      brakeSensitivity = 0.5f;
      // The wander is the share of throttle the noise may take away: at 0.75 the throttle can sink
      // to a quarter of its value.
      accelerationWander = random.Range(0.5f, 0.75f);
      nitroProbability = random.Range(0.0f, 0.25f);
      break;
    case AiDifficulty::Meduim:
      accelerationSensitivity = 0.8f;
      brakeSensitivity = 0.8f;
      accelerationWander = random.Range(0.1f, 0.25f);
      nitroProbability = random.Range(0.25f, 0.75f);
      break;
    case AiDifficulty::Hard:
      accelerationSensitivity = 1;
      brakeSensitivity = 1;
      // With no wander the noise factor in Navigate is exactly 1, so throttle follows the speed
      // error alone.
      accelerationWander = 0;
      nitroProbability = random.Range(0.5f, 1.0f);
      break;
    case AiDifficulty::Custom:
      break;
  }
}

void OpponentControl::RandomizeAIBehaviour() {
  if (!randomBehaviour) return;
  engine::Random& random = engine::Random::Global();
  // These two rates set how fast the noise is walked through, for the line and for the throttle.
  // SetDifficulty does not touch them, so both calls in OnStart keep their effect.
  wanderRate = random.Range(0.01f, 0.25f);
  accelerationFluctationRate = random.Range(0.1f, 1.0f);
}

// ---------------------------------------------------------------------------------------
// Navigation, every physics step

void OpponentControl::OnPhysicsStep() {
  if (!stats) return;
  // Speeds come first: Navigate derives the required speed, throttle and steering sign from them.
  ReadVehicle();
  Navigate();
}

void OpponentControl::ReadVehicle() {
  const Car_Controller* car = car_controller.get();
  const Motorbike_Controller* bike = bike_controller.get();
  // With no vehicle the speeds keep their last values.
  if (!car && !bike) return;
  currentSpeed = vehicle_controls::Read(car, bike, 0.0f, [](const auto& v) { return v.currentSpeed; });
  // A brake zone slows the driver by posing as a lower top speed, so caution in bends still scales
  // it down further. A knocked-out driver gets the same limit, taken from the last zone met or the
  // default of 50.
  topSpeed = brakezone || stats->knockedOut ? brakeSpeed
                                            : vehicle_controls::Read(car, bike, 0.0f, [](const auto& v) { return v.topSpeed; });
}

void OpponentControl::Navigate() {
  // Fetched again each step, so a target that Statistics replaces is followed at once.
  target = stats->target;
  SceneObject* node = target.get();
  // The progress tracker makes the target with the racer; without one there is nothing to
  // aim at, and guessing a direction would drive the bus off the road.
  if (!node) return;
  requiredSpeed = topSpeed;

  const engine::Transform& self = transform();
  const engine::Transform& aim = node->transform();
  // The difference between the target's heading and ours measures how sharply the road ahead
  // bends.
  aproachingAngle = AngleBetween(aim.forward(), self.forward());
  const float spin = body_ ? glm::length(body_->angularVelocity()) : 0.0f;
  // Scales spin so it can be compared with an angle in degrees: at cautionAmount 30, an angular
  // speed of 1 weighs as much as a 30 degree bend.
  spinningAngle = spin * cautionAmount;
  // The worse of bend and spin decides, not their sum. With cautionAngle 45, a 22.5 degree bend
  // gives 0.5 and anything from 45 up gives 1. A cautionAngle of zero or less means full caution
  // and avoids the division.
  cautionRequired = cautionAngle > 0 ? std::clamp(std::max(spinningAngle, aproachingAngle) / cautionAngle, 0.0f, 1.0f)
                                     : 1.0f;
  // Blends from topSpeed down to topSpeed * cautionSpeed. For a top speed of 100, cautionSpeed 0.3
  // and caution 0.5 this is 100 + (30 - 100) * 0.5 = 65.
  requiredSpeed = topSpeed + (topSpeed * cautionSpeed - topSpeed) * cautionRequired;

  const float time = engine::Time::time();
  // An overtaking driver holds the side chosen by the Overtaking sequence; otherwise noise moves
  // the line. A noise of 0.75 with a maxWanderDistance of 3 gives 3 * 0.5 = 1.5 to the right of
  // the target.
  const float offset = aiState == AiState::Overtaking
                           ? avoidOffset
                           : maxWanderDistance * (engine::PerlinNoise(time * wanderRate, randomValue) * 2 - 1);
  offsetTargetPos = aim.position() + aim.right() * offset;

  // Too fast uses the brake gain, otherwise the acceleration gain.
  throttleSensitvity = requiredSpeed < currentSpeed ? brakeSensitivity : accelerationSensitivity;
  // Positive drives, negative brakes. At a gain of 0.8, being 0.5 too slow gives 0.4, and 1.25 or
  // more too slow gives full throttle.
  throttle = std::clamp((requiredSpeed - currentSpeed) * throttleSensitvity, -1.0f, 1.0f);
  // Scales by a factor between 1 - accelerationWander and 1 for noise of 0..1. Braking is softened
  // too, since the value is signed.
  throttle *= 1 - accelerationWander +
              engine::PerlinNoise(time * accelerationFluctationRate, randomValue) * accelerationWander;

  // In our own space x is to the right and z ahead, so the angle below is 0 straight ahead and
  // positive to the right.
  steerVector = self.InverseTransformPoint(offsetTargetPos);
  targetAngle = std::atan2(steerVector.x, steerVector.z) * kRadToDeg;
  // At steerSensitivity 0.01 a target 20 degrees to the right gives 0.2, and full steer needs 100
  // degrees. Rolling backwards mirrors the steering; standing still counts as forwards.
  newSteer = std::clamp(targetAngle * steerSensitivity, -1.0f, 1.0f) * SignOf(currentSpeed);

  // Needs this step's targetAngle, and must be stored before FeedInput, which reads the field.
  handbrake = DriftHandbrake();
  // The same signed value goes in twice; FeedInput splits it into motor and brake.
  FeedInput(throttle, throttle, newSteer);
}

float OpponentControl::DriftHandbrake() const {
  const RaceManager* manager = RaceManager::instance.get();
  if (!manager || manager->_raceType != RaceManager::RaceType::Drift || reverse) return 0;
  // This also ends a slide under way once the speed falls to the entry speed.
  if (currentSpeed <= driftEntrySpeed) return 0;
  // A slide under way is held until the bend straightens out; letting go at the entry angle
  // would end it as soon as the nose points into the bend.
  const float angle = handbrake > 0 ? driftExitAngle : driftEntryAngle;
  // The handbrake value of the previous step serves as the memory of a slide. With the defaults of
  // 12 and 4, a bend of 8 degrees keeps a pulled handbrake on but does not pull a released one.
  return std::fabs(targetAngle) > angle ? driftHandbrake : 0;
}

void OpponentControl::FeedInput(float motor, float brake, float steer) {
  // While backing out, the computed throttle is ignored: full brake, no motor, and the line's
  // steering mirrored.
  if (reverse) {
    motor = 0;
    brake = 1;
    steer = -steer;
  } else {
    motor = std::clamp(motor, 0.0f, 1.0f);
    // A throttle of -0.6 becomes motor 0 and brake 0.6, so the two are not applied together.
    brake = -std::clamp(brake, -1.0f, 0.0f);
  }
  // The sensors' push counts double, so a car beside us wins over a gentle line.
  const float steering = steer + 2 * avoidanceSteer;
  vehicle_controls::ForEach(car_controller.get(), bike_controller.get(), [&](auto& vehicle) {
    vehicle.motorInput = motor;
    vehicle.brakeInput = brake;
    // Compiled in only for vehicle types that have a handbrakeInput field; the lambda serves car
    // and motorbike alike. Reversing releases the handbrake.
    if constexpr (requires { vehicle.handbrakeInput; }) vehicle.handbrakeInput = reverse ? 0 : handbrake;
    vehicle.steerInput = steering;
  });
}

// ---------------------------------------------------------------------------------------
// Sensors and the stuck check, every frame

void OpponentControl::OnUpdate() {
  if (!stats) return;
  // Runs before the stuck check, which backs out only when this frame's rays report something in
  // front.
  Sensors();
  CheckIfStuck();
}

bool OpponentControl::Sense(const Vec3& origin, const Vec3& direction, float reach, SceneObject** racer) const {
  *racer = nullptr;
  // Our own colliders are no obstacle: a bumper or mirror of this bus would otherwise
  // count as something in front.
  const SceneObject& self = RootOf(object());
  // Judges one hit: false means it is part of our own vehicle and the search goes on, true means a
  // real obstacle was found.
  const auto take = [&](const engine::RaycastHit& hit) {
    SceneObject& root = RootOf(*hit.object);
    if (&root == &self) return false;
    // A racer on the IgnoreCollision layer still blocks the ray but is not named, so it is neither
    // overtaken nor steered away from.
    if (hit.object->layer != engine::Layers::NameToLayer("IgnoreCollision") && root.GetComponent<Statistics>()) {
      *racer = &root;
    }
    return true;
  };
  // The rays start inside our own body, so it is left out of the cast. The nearest hit is
  // then nearly always someone else's; only a ray that meets a part of ours off the body
  // first needs the whole list.
  const engine::Rigidbody* own = body_.get();
  const unsigned layers = engine::Physics::kAllLayers;
  const std::optional<engine::RaycastHit> nearest = engine::Physics::Raycast(origin, direction, reach, layers, false, own);
  // With nothing hit at all the second, costlier cast is skipped.
  if (!nearest) return false;
  if (take(*nearest)) return true;
  // Reached only when the nearest hit was one of our own parts; the first foreign hit in the list
  // ends the search.
  for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(origin, direction, reach, layers, false, own)) {
    if (take(hit)) return true;
  }
  return false;
}

void OpponentControl::Sensors() {
  // Everything is rebuilt from nothing each frame, so a push lasts only while a ray still sees the
  // racer.
  avoidanceSteer = 0;
  somethingFront = somethingLeft = somethingRight = false;

  const engine::Transform& self = transform();
  // The height is added along the world's up axis, while the rays turn about the vehicle's own.
  const Vec3 origin = self.position() + Vec3(0, sensorHeight, 0);
  const Vec3 forward = self.forward();
  const Vec3 right = self.right();
  const Vec3 up = self.up();
  const auto turned = [&](float degrees) { return glm::angleAxis(glm::radians(degrees), up) * forward; };
  // With the default sensitivity of 0.1 this is 0.05, which FeedInput doubles to 0.1.
  const float avoid = 0.5f * avoidanceSensitivity;
  SceneObject* racer = nullptr;

  // A wall only sets the flag; a racer also becomes the one to pass. During an attempt the target
  // may change, but the attempt and its clock are not restarted.
  if (Sense(origin, forward, forwardDistance, &racer)) {
    somethingFront = true;
    if (racer) {
      overtakeTarget = racer;
      if (aiState != AiState::Overtaking) AttemptOvertake();
    }
  }
  // The lateral rays can only tell what the centre ray may have told already: a hit of theirs
  // sets somethingFront and nothing more, so once it is set they are not cast.
  if (!somethingFront && Sense(origin + right * forwardLateralDistance, forward, forwardDistance, &racer)) {
    somethingFront = true;
  }
  if (!somethingFront && Sense(origin - right * forwardLateralDistance, forward, forwardDistance, &racer)) {
    somethingFront = true;
  }

  struct SideRay {
    float angle;
    float reach;
    bool* flag;
    float steer;
  };
  // Positive angles look right and push left, negative ones the reverse.
  const SideRay sideRays[] = {
      {30, angleDistance, &somethingRight, -avoid},
      {-30, angleDistance, &somethingLeft, avoid},
      {90, sidewayDistance, &somethingRight, -avoid},
      {-90, sidewayDistance, &somethingLeft, avoid},
  };
  // Pushes replace each other instead of adding up: with racers on both sides the later row wins,
  // so row order matters.
  for (const SideRay& ray : sideRays) {
    if (!Sense(origin, turned(ray.angle), ray.reach, &racer)) continue;
    *ray.flag = true;
    // Walls raise the flag above but do not steer; only racers push us aside.
    if (racer) avoidanceSteer = ray.steer;
  }
}

void OpponentControl::CheckIfStuck() {
  const RaceManager* manager = RaceManager::instance.get();
  // Waiting for the start, finishing or being knocked out does not count as being stuck; the timer
  // simply stands.
  if (!manager || !manager->raceStarted || stats->finishedRace || stats->knockedOut) return;

  // One reading above 3 clears the whole count, so only unbroken slowness adds up.
  if (currentSpeed <= 3) {
    stuckTimer += engine::Time::deltaTime();
    // After 3 seconds a blocked driver backs out. The reverse test stops a second sequence from
    // starting, which would advance reverseTimer twice a frame.
    if (stuckTimer >= 3 && !reverse && somethingFront) Reverse();
  } else {
    stuckTimer = 0;
  }

  // Backing out that does not help ends here: slowness keeps counting until respawnTime. Zeroing
  // the timer gives the next try the full time again.
  if (stuckTimer >= respawnTime) {
    stuckTimer = 0;
    RespawnRacer();
  }
}

void OpponentControl::RespawnRacer() {
  RaceManager* manager = RaceManager::instance.get();
  // Also callable by name through the type registry, so it cannot rely on the caller's checks.
  if (!manager || !stats) return;
  manager->RespawnRacer(&object(), stats->lastPassedNode.get(), 3);
}

float OpponentControl::PositionDifference(const Vec3& lastPos, const Vec3& currPos) {
  return glm::length(currPos - lastPos);
}

// ---------------------------------------------------------------------------------------
// Timed behaviours

void OpponentControl::Reverse() { StartSequence(Reversing()); }

// Raises the flag that FeedInput obeys and lowers it after about 3 seconds of frame time. The
// timer is cleared at the end so the next run starts from zero.
engine::Sequence OpponentControl::Reversing() {
  reverse = true;
  while (reverse) {
    if (reverseTimer < 3) {
      reverseTimer += engine::Time::deltaTime();
    } else {
      reverse = false;
      reverseTimer = 0;
    }
    co_await engine::NextFrame{};
  }
}

void OpponentControl::AttemptOvertake() {
  // One attempt at a time: a stale one would count the clock twice.
  if (overtakeSequence_) StopSequence(overtakeSequence_);
  overtakeSequence_ = StartSequence(Overtaking());
}

void OpponentControl::EndOvertake() {
  aiState = AiState::FollowingPath;
  overtakeCounter = 0;
}

void OpponentControl::EndOvertakeAttempt() {
  // Clearing this flag is what lets the loop in Overtaking finish.
  overtakeNow = false;
  aiState = AiState::FollowingPath;
  overtakeCounter = 0;
}

// Keeps an attempt alive until time runs out or the other racer is passed or far away. Meanwhile
// Navigate steers by avoidOffset instead of wandering.
engine::Sequence OpponentControl::Overtaking() {
  aiState = AiState::Overtaking;
  overtakeNow = true;
  while (overtakeNow) {
    overtakeCounter += engine::Time::deltaTime();
    if (overtakeCounter <= maxOvertakeTime) {
      // Aim to the side away from the racer we are passing.
      if (const SceneObject* other = overtakeTarget.get()) {
        const Vec3 local = transform().InverseTransformPoint(other->transform().position());
        // A racer to our right has a positive angle, so the offset is -1.5 at default strength and
        // we pass on the left. One straight ahead counts as right.
        avoidOffset = -overtakeStrength * SignOf(std::atan2(local.x, local.z));
      }
    } else {
      EndOvertakeAttempt();
    }

    // If the racer is gone, the last offset stays and only the clock ends the attempt.
    if (const SceneObject* other = overtakeTarget.get()) {
      const Vec3 toOther = other->transform().position() - transform().position();
      const float distance = glm::length(toOther);
      const bool behind = AngleBetween(transform().forward(), toOther) > 90;
      // More than 5 behind us counts as passed, more than 20 in any direction as out of reach. At
      // 4 behind the attempt goes on, so we do not cut in too early.
      if ((behind && distance > 5) || distance > 20) EndOvertakeAttempt();
    }
    co_await engine::NextFrame{};
  }
}

void OpponentControl::UseNitro(float time) { StartSequence(Nitro(time)); }

bool* OpponentControl::NitroSwitch() const {
  if (Car_Controller* car = car_controller.get()) return &car->usingNitro;
  if (Motorbike_Controller* bike = bike_controller.get()) return &bike->usingNitro;
  return nullptr;
}

engine::Sequence OpponentControl::Nitro(float time) {
  if (!enabled() || (stats && stats->knockedOut)) co_return;
  bool* nitro = NitroSwitch();
  // Nitro already burning belongs to an earlier sequence, which will switch it off; a second
  // trigger does not extend it.
  if (!nitro || *nitro) co_return;
  // Nitro into the back of someone only pushes us both off the road.
  *nitro = !somethingFront;
  co_await engine::WaitSeconds{time};
  // The pointer from before the wait leads into the vehicle, which may have gone meanwhile, so it
  // is fetched afresh.
  if (bool* still = NitroSwitch()) *still = false;
}

// ---------------------------------------------------------------------------------------
// Contacts

void OpponentControl::OnDisable() {
  // A disabled driver hears no zone exit; forget the zone so it cannot linger.
  brakezone = false;
}

void OpponentControl::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag("NitroTrigger")) return;
  // A higher nitroProbability makes a trigger more likely to fire; each entry draws anew.
  if (engine::Random::Global().Value() <= nitroProbability) UseNitro(5);
}

void OpponentControl::OnTriggerStay(engine::Collider& other) {
  if (const Brakezone* zone = other.object().GetComponent<Brakezone>()) {
    // Set again on each stay call, so leaving one of two overlapping zones clears the flag only
    // until the other reports.
    brakezone = true;
    brakeSpeed = zone->targetSpeed;
  }
}

void OpponentControl::OnTriggerExit(engine::Collider& other) {
  if (other.object().GetComponent<Brakezone>()) brakezone = false;
}

void OpponentControl::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.object) return;
  SceneObject& root = RootOf(*collision.object);
  if (&root == &RootOf(object()) || !root.GetComponent<Statistics>()) return;
  // Only a racer ahead of us is worth passing; knocks from the side or behind are ignored.
  if (AngleBetween(transform().forward(), root.transform().position() - transform().position()) >= 90) return;
  overtakeTarget = &root;
  if (aiState != AiState::Overtaking) AttemptOvertake();
}

// The strings are the names the registry knows, odd spellings included, so changing one breaks
// data that uses it. The rigid body and the sequence id are found or made at run time and stay
// out.
void OpponentControl::Describe(engine::TypeBuilder<OpponentControl>& type) {
  type.Field("difficulty", &OpponentControl::difficulty);
  type.Field("aiState", &OpponentControl::aiState);
  type.Field("stats", &OpponentControl::stats);
  type.Field("car_controller", &OpponentControl::car_controller);
  type.Field("bike_controller", &OpponentControl::bike_controller);
  type.Field("accelerationSensitivity", &OpponentControl::accelerationSensitivity);
  type.Field("accelerationWander", &OpponentControl::accelerationWander);
  type.Field("accelerationFluctationRate", &OpponentControl::accelerationFluctationRate);
  type.Field("brakeSensitivity", &OpponentControl::brakeSensitivity);
  type.Field("steerSensitivity", &OpponentControl::steerSensitivity);
  type.Field("avoidanceSensitivity", &OpponentControl::avoidanceSensitivity);
  type.Field("maxWanderDistance", &OpponentControl::maxWanderDistance);
  type.Field("wanderRate", &OpponentControl::wanderRate);
  type.Field("cautionSpeed", &OpponentControl::cautionSpeed);
  type.Field("overtakeStrength", &OpponentControl::overtakeStrength);
  type.Field("nitroProbability", &OpponentControl::nitroProbability);
  type.Field("cautionAngle", &OpponentControl::cautionAngle);
  type.Field("cautionAmount", &OpponentControl::cautionAmount);
  type.Field("maxOvertakeTime", &OpponentControl::maxOvertakeTime);
  type.Field("randomBehaviour", &OpponentControl::randomBehaviour);
  type.Field("forwardDistance", &OpponentControl::forwardDistance);
  type.Field("forwardLateralDistance", &OpponentControl::forwardLateralDistance);
  type.Field("sidewayDistance", &OpponentControl::sidewayDistance);
  type.Field("angleDistance", &OpponentControl::angleDistance);
  type.Field("sensorHeight", &OpponentControl::sensorHeight);
  type.Field("respawnTime", &OpponentControl::respawnTime);
  type.Field("target", &OpponentControl::target);
  type.Field("overtakeTarget", &OpponentControl::overtakeTarget);
  type.Field("offsetTargetPos", &OpponentControl::offsetTargetPos);
  type.Field("steerVector", &OpponentControl::steerVector);
  type.Field("lastStuckPos", &OpponentControl::lastStuckPos);
  type.Field("newSteer", &OpponentControl::newSteer);
  type.Field("avoidanceSteer", &OpponentControl::avoidanceSteer);
  type.Field("avoidOffset", &OpponentControl::avoidOffset);
  type.Field("randomValue", &OpponentControl::randomValue);
  type.Field("requiredSpeed", &OpponentControl::requiredSpeed);
  type.Field("aproachingAngle", &OpponentControl::aproachingAngle);
  type.Field("spinningAngle", &OpponentControl::spinningAngle);
  type.Field("cautionRequired", &OpponentControl::cautionRequired);
  type.Field("throttleSensitvity", &OpponentControl::throttleSensitvity);
  type.Field("throttle", &OpponentControl::throttle);
  type.Field("targetAngle", &OpponentControl::targetAngle);
  type.Field("stuckTimer", &OpponentControl::stuckTimer);
  type.Field("reverseTimer", &OpponentControl::reverseTimer);
  type.Field("topSpeed", &OpponentControl::topSpeed);
  type.Field("currentSpeed", &OpponentControl::currentSpeed);
  type.Field("brakeSpeed", &OpponentControl::brakeSpeed);
  type.Field("overtakeCounter", &OpponentControl::overtakeCounter);
  type.Field("overtakeNow", &OpponentControl::overtakeNow);
  type.Field("reverse", &OpponentControl::reverse);
  type.Field("somethingFront", &OpponentControl::somethingFront);
  type.Field("somethingLeft", &OpponentControl::somethingLeft);
  type.Field("somethingRight", &OpponentControl::somethingRight);
  type.Field("brakezone", &OpponentControl::brakezone);
  type.Field("driftHandbrake", &OpponentControl::driftHandbrake);
  type.Field("driftEntryAngle", &OpponentControl::driftEntryAngle);
  type.Field("driftEntrySpeed", &OpponentControl::driftEntrySpeed);
  type.Field("driftExitAngle", &OpponentControl::driftExitAngle);
  type.Field("handbrake", &OpponentControl::handbrake);
  type.Method("EndOvertake", &OpponentControl::EndOvertake);
  type.Method("RespawnRacer", &OpponentControl::RespawnRacer);
}
