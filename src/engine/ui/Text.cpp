/*
 * Registers the fields of a text label under the names level data uses; changing one of these
 * strings would leave data written with the old name without a matching field.
 */
#include "engine/ui/Text.h"

#include "engine/core/Reflection.h"

namespace engine::ui {

void Text::Describe(TypeBuilder<Text>& type) {
  type.Field("text", &Text::text)
      .Field("color", &Text::color)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("bold", &Text::bold)
      .Field("outline", &Text::outline)
      .Field("shadow", &Text::shadow)
      .Field("effectColor", &Text::effectColor)
      .Field("effectDistance", &Text::effectDistance)
      .Field("wrap", &Text::wrap)
      .Field("minFontSize", &Text::minFontSize)
      .Field("raycastTarget", &Text::raycastTarget);
}

}  // namespace engine::ui
