/*
 * Forwards trigger and collision events to the matching hooks of a component, at once and with the
 * same arguments. Nothing is stored or filtered here: the caller picks the receiver and the
 * moment, and gets control back when the hook returns.
 */
#include "engine/physics/ContactDispatch.h"

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace engine {

void ContactDispatch::TriggerEnter(Component& receiver, Collider& other) { receiver.OnTriggerEnter(other); }
void ContactDispatch::TriggerStay(Component& receiver, Collider& other) { receiver.OnTriggerStay(other); }
void ContactDispatch::TriggerExit(Component& receiver, Collider& other) { receiver.OnTriggerExit(other); }
void ContactDispatch::CollisionEnter(Component& receiver, const Collision& collision) {
  receiver.OnCollisionEnter(collision);
}
void ContactDispatch::CollisionStay(Component& receiver, const Collision& collision) {
  receiver.OnCollisionStay(collision);
}
void ContactDispatch::CollisionExit(Component& receiver, const Collision& collision) {
  receiver.OnCollisionExit(collision);
}

}  // namespace engine
