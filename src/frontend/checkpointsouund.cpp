#include "frontend/checkpointsouund.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

void checkpointsouund::OnTriggerEnter(engine::Collider& other) {
  // A bus's colliders sit on its parts; the racer is the object at the top.
  engine::SceneObject* root = &other.object();
  while (root->parent()) root = root->parent();
  if (!root->CompareTag("Player")) return;
  engine::AudioSource* source = GetComponent<engine::AudioSource>();
  if (source && CheckPointSound) source->PlayOneShot(CheckPointSound);
}

void checkpointsouund::Describe(engine::TypeBuilder<checkpointsouund>& type) {
  type.Field("CheckPointSound", &checkpointsouund::CheckPointSound);
}
