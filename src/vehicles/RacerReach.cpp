#include "vehicles/RacerReach.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "race/Statistics.h"

namespace {

using engine::Vec3;

// Well over the margins and tolerances of the casts themselves.
constexpr float kSlack = 0.5f;

struct Racer {
  engine::Ref<engine::SceneObject> root;
  float radius = 0;
};

// Shared by every vehicle: measured once per change, whoever asks first. Switching objects on
// and off (brake lights do it all the time) changes nothing here: racers and colliders are
// taken active or not, so only components coming and going and objects changing parents count.
struct Measured {
  const engine::Scene* scene = nullptr;
  unsigned long long components = 0;
  unsigned long long hierarchy = 0;
  bool valid = false;
  std::vector<Racer> racers;
};

Measured& Racers(const engine::Scene& scene) {
  static Measured measured;
  const unsigned long long components = engine::Scene::componentsRevision();
  const unsigned long long hierarchy = engine::Transform::hierarchyRevision();
  if (measured.valid && measured.scene == &scene && measured.components == components &&
      measured.hierarchy == hierarchy) {
    return measured;
  }
  measured.racers.clear();
  for (Statistics* stats : scene.FindComponents<Statistics>(true)) {
    engine::SceneObject& object = stats->object();
    // Only a root's record makes its colliders a racer's.
    if (object.parent()) continue;
    measured.racers.push_back({&object, RacerReach::RadiusOf(object)});
  }
  measured.scene = &scene;
  measured.components = components;
  measured.hierarchy = hierarchy;
  measured.valid = true;
  return measured;
}

float LargestScale(const Vec3& scale) {
  return std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}

}  // namespace

float RacerReach::RadiusOf(const engine::SceneObject& root) {
  const Vec3 at = root.transform().position();
  float radius = 0;
  for (const engine::Collider* collider : root.GetComponentsInChildren<engine::Collider>(true)) {
    const engine::Transform& placed = collider->transform();
    const engine::ColliderShape shape = collider->shape();
    const float scale = LargestScale(placed.lossyScale());
    // A point of the shape in its collider's space, and how far round it the shape reaches.
    const auto reach = [&](const Vec3& local, float around) {
      radius = std::max(radius, glm::distance(placed.TransformPoint(local), at) + around * scale);
    };
    switch (shape.kind) {
      case engine::ColliderShape::Kind::Box:
        for (int corner = 0; corner < 8; ++corner) {
          const Vec3 sign((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
          reach(shape.center + shape.size * sign, 0);
        }
        break;
      case engine::ColliderShape::Kind::Sphere:
        reach(shape.center, std::fabs(shape.radius));
        break;
      case engine::ColliderShape::Kind::Capsule:
        reach(shape.center, std::max(std::fabs(shape.radius), std::fabs(shape.height) / 2));
        break;
      case engine::ColliderShape::Kind::Mesh:
      case engine::ColliderShape::Kind::ConvexMesh:
        if (shape.vertices) {
          for (const Vec3& vertex : *shape.vertices) reach(vertex, 0);
        }
        break;
      case engine::ColliderShape::Kind::Terrain:
        return std::numeric_limits<float>::infinity();
    }
  }
  return radius + kSlack;
}

bool RacerReach::MayMeetRacer(const engine::Scene& scene, const engine::SceneObject& self, const Vec3& origin,
                              const Vec3& direction, float length) {
  const float norm = glm::length(direction);
  if (!(norm > 0) || !(length > 0)) return true;  // not worth a thought: cast it as asked
  const Vec3 along = direction / norm;
  for (const Racer& racer : Racers(scene).racers) {
    const engine::SceneObject* root = racer.root.get();
    if (!root || root == &self) continue;
    const Vec3 centre = root->transform().position();
    const float t = std::clamp(glm::dot(centre - origin, along), 0.0f, length);
    const Vec3 nearest = origin + along * t;
    const Vec3 off = centre - nearest;
    if (glm::dot(off, off) <= racer.radius * racer.radius) return true;
  }
  return false;
}
