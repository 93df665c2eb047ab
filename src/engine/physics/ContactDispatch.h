#pragma once

namespace engine {

class Collider;
class Component;
struct Collision;

// The physics world's door to the trigger and collision hooks of components.
class ContactDispatch {
 public:
  static void TriggerEnter(Component& receiver, Collider& other);
  static void TriggerStay(Component& receiver, Collider& other);
  static void TriggerExit(Component& receiver, Collider& other);
  static void CollisionEnter(Component& receiver, const Collision& collision);
  static void CollisionStay(Component& receiver, const Collision& collision);
  static void CollisionExit(Component& receiver, const Collision& collision);
};

}  // namespace engine
