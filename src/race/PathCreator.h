#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

// A level designer's aid on a path container: it keeps the nodes below it named in lap order
// (000, 001, ...), so the circuit's name-sorted nodes agree with the hierarchy order the
// racers count in; it shows the node loop in the developer overlay; and it drops nodes onto
// the ground under them or removes the last one on request. Nothing in a race depends on it.
class PathCreator : public engine::Component {
 public:
  // The container itself, then every active node below it, depth-first; rebuilt every frame.
  std::vector<engine::Ref<engine::SceneObject>> nodes;
  engine::Color pathColor{1, 1, 1, 0.2f};
  engine::Color nodeColor = engine::Color::Yellow();
  bool layoutMode = false;

  static void Describe(engine::TypeBuilder<PathCreator>& type);

  // Moves every node (the container too) onto the "Ground" or "Water" surface below it, within
  // 500 units along the container's down; nodes over anything else, or over nothing, stay.
  // Returns how many moved.
  int AlignToGround();
  // Removes the last node below the container, as long as at least two are there.
  void DeleteLastNode();

  // The node list afresh: the container, then its active nodes in hierarchy order.
  void CollectNodes();
  // Names every node after its place in `nodes`: 000, 001, 002, ...
  void RenameNodes();

 protected:
  void OnUpdate() override;

 private:
  void DrawLoop() const;
};
