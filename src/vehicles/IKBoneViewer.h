#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

// Shows a rig's bones, a line from every joint to each joint below it, in the developer
// overlay's gizmos. A tool for whoever builds a figure; it changes nothing.
class IKBoneViewer : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> rootNode;
  engine::Color gizmoColor = engine::Color::Red();
  // Every joint below the root, depth-first; gathered while the gizmos show.
  std::vector<engine::Ref<engine::SceneObject>> childBones;

  static void Describe(engine::TypeBuilder<IKBoneViewer>& type);

 protected:
  void OnLateUpdate() override;
};
