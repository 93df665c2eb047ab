#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace engine::ui {

// Where text sits in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// A label in its object's rectangle.
class Text : public Component {
 public:
  std::string text;
  Color color{0.196f, 0.196f, 0.196f, 1};
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  bool outline = false;

  static void Describe(TypeBuilder<Text>& type);
};

}  // namespace engine::ui
