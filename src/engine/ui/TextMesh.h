#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace engine::ui {

// Text standing in the 3D scene at its object's position (a name over a bus), drawn by
// every camera that draws to the screen: it faces the camera and shrinks with distance,
// `lineHeight` metres tall a line. It is drawn over the scene, not hidden behind objects.
class TextMesh : public Component {
 public:
  std::string text;
  Color color = Color::White();
  float lineHeight = 0.5f;
  TextAnchor anchor = TextAnchor::MiddleCenter;  // which point of the text sits on the object
  bool bold = false;
  bool outline = true;
  Color effectColor{0, 0, 0, 0.75f};

  static void Describe(TypeBuilder<TextMesh>& type);
};

}  // namespace engine::ui
