/*
 * Lists the joints below a root in each late update and draws a line to each from its parent, all
 * skipped while gizmos are off.
 */
#include "vehicles/IKBoneViewer.h"

#include "engine/render/Gizmos.h"

void IKBoneViewer::Describe(engine::TypeBuilder<IKBoneViewer>& type) {
  type.Field("rootNode", &IKBoneViewer::rootNode);
  type.Field("gizmoColor", &IKBoneViewer::gizmoColor);
  type.Field("childBones", &IKBoneViewer::childBones);
}

// After the updates, so the lines show the pose the rig has just solved.
void IKBoneViewer::OnLateUpdate() {
  if (!engine::Gizmos::enabled()) return;
  // Without a root set, the component's own object serves.
  const engine::SceneObject* root = rootNode ? rootNode.get() : &object();
  childBones.clear();
  for (engine::SceneObject* bone : root->Descendants(false)) {
    childBones.emplace_back(bone);
    if (const engine::SceneObject* parent = bone->parent()) {
      engine::Gizmos::DrawLine(parent->transform().position(), bone->transform().position(), gizmoColor);
    }
  }
}
