/*
 * Bakes two faces at eight pixel sizes into one ImGui atlas and hands out the baked font that
 * suits a requested size. The state sits in one function-local static that the first Ensure fills;
 * Pick, Atlas and loaded run Ensure themselves, so callers need no set-up order.
 */
#include "engine/ui/UIFonts.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine::ui {
namespace {

// Must stay ascending, because Pick takes the first size that fits and stops at the first one
// above its limit. Pick also looks its limit up by equality, so kLargestRegular has to be one of
// these values.
constexpr std::array<float, 8> kSizes = {14, 20, 28, 40, 56, 80, 112, 160};
// Only the bold face comes larger than this: countdowns and headings on a big phone screen.
constexpr float kLargestRegular = 80;

struct Fonts {
  ImGuiContext* context = nullptr;
  std::array<ImFont*, kSizes.size()> regular{};
  std::array<ImFont*, kSizes.size()> bold{};
  bool loaded = false;
};

Fonts& State() {
  static Fonts fonts;
  return fonts;
}

char atlasId;  // its address tells the atlas apart from sprite textures

// Latin-1, dashes, quotes and the ellipsis, arrows, and the triangles drop-downs use.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2193, 0x25B2, 0x25BC, 0};
// The large sizes hold plain ASCII only, which keeps the atlas small enough for a phone.
const ImWchar kLargeRanges[] = {0x0020, 0x007E, 0};

bool Readable(const char* path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void UIFonts::Ensure() {
  Fonts& fonts = State();
  // The context doubles as the done flag, so a run that fell back to the built-in font is not
  // tried again.
  if (fonts.context) return;
  IMGUI_CHECKVERSION();
  fonts.context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the developer overlay keeps no layout file around
  io.LogFilename = nullptr;
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  io.DisplaySize = ImVec2(1280, 720);
  ImFontAtlas& atlas = *io.Fonts;
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.TexDesiredWidth = 2048;
  const bool regularThere = Readable(kRegularPath);
  const bool boldThere = Readable(kBoldPath);
  // One missing face sends both to the built-in font, so regular and bold never come from
  // different families.
  if (!regularThere || !boldThere) {
    Log::Error(std::string("UI font not found: ") + (regularThere ? kBoldPath : kRegularPath) +
               " (the fonts-dejavu-core package installs it); drawing with the built-in font");
  }
  for (size_t k = 0; k < kSizes.size(); ++k) {
    ImFontConfig config;
    config.SizePixels = kSizes[k];
    config.PixelSnapH = true;
    config.OversampleH = config.OversampleV = 1;
    if (regularThere && boldThere) {
      const bool large = kSizes[k] > kLargestRegular;
      // 112 takes the entry of 80, and 160 takes that of 112, so both regular slots point at the
      // 80-pixel font.
      fonts.regular[k] = large ? fonts.regular[k - 1] : atlas.AddFontFromFileTTF(kRegularPath, kSizes[k], &config, kRanges);
      fonts.bold[k] = atlas.AddFontFromFileTTF(kBoldPath, kSizes[k], &config, large ? kLargeRanges : kRanges);
    } else {
      fonts.regular[k] = fonts.bold[k] = atlas.AddFontDefault(&config);
    }
  }
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // Asking for the pixels is what builds the atlas; UIRenderer asks again when it uploads them.
  atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  atlas.SetTexID(&atlasId);
  fonts.loaded = regularThere && boldThere;
}

// The half pixel of slack keeps rounding from jumping a size: 20.4 still gets 20, while 21 gets
// 28. An empty text counts as ASCII.
ImFont* UIFonts::Pick(float pixelSize, bool bold, std::string_view text) {
  Ensure();
  Fonts& fonts = State();
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const float largest = bold && ascii ? kSizes.back() : kLargestRegular;
  for (size_t k = 0; k < kSizes.size() && kSizes[k] <= largest; ++k) {
    if (kSizes[k] >= pixelSize - 0.5f) return bold ? fonts.bold[k] : fonts.regular[k];
  }
  // Reached when the request is above the limit: 100 pixels in regular gets the 80 font, while
  // bold ASCII gets 112 in the loop.
  const size_t last = static_cast<size_t>(std::find(kSizes.begin(), kSizes.end(), largest) - kSizes.begin());
  return bold ? fonts.bold[last] : fonts.regular[last];
}

ImFontAtlas& UIFonts::Atlas() {
  Ensure();
  return *ImGui::GetIO().Fonts;
}

void* UIFonts::AtlasTextureId() { return &atlasId; }

bool UIFonts::loaded() {
  Ensure();
  return State().loaded;
}

}  // namespace engine::ui
