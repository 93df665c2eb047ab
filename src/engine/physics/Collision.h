#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

// One point where two colliders touch, as seen by the receiver: the normal points from
// the other collider towards this one, the separation is negative while they overlap.
struct ContactPoint {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A collision handed to OnCollisionEnter / Stay / Exit, about the other side. The pointers
// stay valid for the callback (the frame); an exit after the other side was destroyed is
// not sent.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  SceneObject* object = nullptr;   // its object
  Rigidbody* rigidbody = nullptr;  // its body, if any
  // This body's velocity minus the other's, both taken before the step that found the touch.
  Vec3 relativeVelocity{0, 0, 0};
  std::vector<ContactPoint> contacts;  // empty in an exit
};

}  // namespace engine
