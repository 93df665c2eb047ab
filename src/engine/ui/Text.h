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
  // Legibility over the 3D scene: an outline all round, or a drop shadow, in effectColor.
  bool outline = false;
  bool shadow = false;
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1, -1};  // canvas units; the outline's width is its larger part
  bool wrap = true;            // break lines at the rectangle's width (else they run over)
  // Above 0: a text whose longest line is wider than its rectangle shrinks, down to this
  // size at most, to fit it on one line (a player's name in a narrow card); still too wide
  // there, it wraps as `wrap` says.
  int minFontSize = 0;
  bool raycastTarget = false;  // labels let pointers through to what is under them

  static void Describe(TypeBuilder<Text>& type);
};

}  // namespace engine::ui
