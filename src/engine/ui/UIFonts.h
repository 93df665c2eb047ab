#pragma once

#include <string>
#include <string_view>

struct ImFont;
struct ImFontAtlas;

namespace engine::ui {

// The UI's fonts, rasterised by FreeType into one atlas at a few pixel sizes, regular and
// bold, and the process's drawing context that owns them. A text is drawn from the
// smallest baked size at or above its size on screen, so scaling only ever shrinks glyphs.
// Above 80 pixels only bold plain-ASCII texts have sizes of their own (112, 160).
class UIFonts {
 public:
  static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // Makes the drawing context and the atlas on first use. A missing font file logs one error
  // naming it and the package that installs it; the built-in fallback font draws instead.
  static void Ensure();
  static ImFont* Pick(float pixelSize, bool bold, std::string_view text = {});
  static ImFontAtlas& Atlas();
  // The atlas's texture handle in draw lists (the renderer binds the atlas for it).
  static void* AtlasTextureId();
  // False when the fallback font stands in for the real one.
  static bool loaded();
};

}  // namespace engine::ui
