/*
 * Rebuilds the node list from the hierarchy on each update, draws it as a closed loop of gizmos
 * and writes the names back. All three steps share `nodes`, so collecting has to come first;
 * AlignToGround can be called at another moment and therefore collects again for itself. Slot 0 is
 * the container: the loop is drawn through it and it can be aligned, but naming skips it.
 */
#include "race/PathCreator.h"

#include <cstdio>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/render/Gizmos.h"

namespace {

constexpr float kAlignReach = 500;

// Zero padding makes text order match number order up to 999: "009" sorts before "010", where
// plain "9" would sort after "10".
std::string NodeName(int counter) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d", counter);
  return name;
}

}  // namespace

void PathCreator::Describe(engine::TypeBuilder<PathCreator>& type) {
  type.Field("nodes", &PathCreator::nodes);
  type.Field("pathColor", &PathCreator::pathColor);
  type.Field("nodeColor", &PathCreator::nodeColor);
  type.Field("layoutMode", &PathCreator::layoutMode);
  type.Method("AlignToGround", &PathCreator::AlignToGround);
  type.Method("DeleteLastNode", &PathCreator::DeleteLastNode);
}

void PathCreator::OnUpdate() {
  CollectNodes();
  DrawLoop();
  RenameNodes();
}

void PathCreator::CollectNodes() {
  nodes.clear();
  nodes.emplace_back(&object());
  for (engine::SceneObject* node : object().Descendants(false)) nodes.emplace_back(node);
}

void PathCreator::RenameNodes() {
  // Only a changed name is written, so a settled path costs no string work per frame.
  int counter = 0;
  // Starts at 1 to leave the container's own name alone, while the counter starts at 0, so
  // nodes[1] becomes "000".
  for (size_t i = 1; i < nodes.size(); ++i) {
    std::string name = NodeName(counter++);
    if (nodes[i] && nodes[i]->name != name) nodes[i]->name = std::move(name);
  }
}

void PathCreator::DrawLoop() const {
  if (!engine::Gizmos::enabled()) return;
  const engine::Vec3 lift = engine::math::kUp;
  const size_t count = nodes.size();
  for (size_t i = 0; i < count; ++i) {
    const engine::SceneObject* from = nodes[i].get();
    const engine::SceneObject* to = nodes[(i + 1) % count].get();
    if (!from || !to) continue;
    engine::Gizmos::DrawLine(from->transform().position() + lift, to->transform().position() + lift, pathColor);
  }
  engine::Gizmos::DrawWireCube(transform().position(), engine::Vec3(2), nodeColor);
  if (count < 2) return;
  for (size_t i = 1; i < count; ++i) {
    if (nodes[i]) engine::Gizmos::DrawWireSphere(nodes[i]->transform().position() + lift, 0.75f, nodeColor);
  }
}

int PathCreator::AlignToGround() {
  const int ground = engine::Layers::NameToLayer("Ground");
  const int water = engine::Layers::NameToLayer("Water");
  const engine::Vec3 down = -transform().up();
  CollectNodes();
  int moved = 0;
  for (const auto& node : nodes) {
    if (!node) continue;
    engine::Transform& pose = node->transform();
    // Read inside the loop, so a node's ray starts from wherever moving the container, which is
    // first in the list, has left it.
    const engine::Vec3 at = pose.position();
    const auto hit = engine::Physics::Raycast(at, down, kAlignReach);
    if (!hit || !hit->object) continue;
    if (hit->object->layer != ground && hit->object->layer != water) continue;
    // The node sits on the surface it was dropped onto: the height of the hit itself, not of
    // the hit object's origin, which for a terrain or a whole track mesh is nowhere near it.
    pose.SetPosition(engine::Vec3(at.x, hit->point.y, at.z));
    ++moved;
  }
  return moved;
}

void PathCreator::DeleteLastNode() {
  const auto below = object().Descendants(true);
  if (below.size() < 2) return;
  scene().Destroy(below.back());
}
