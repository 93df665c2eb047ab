/*
 * Answers what is readable on screen by filtering the layout that UILayout computes. Each query
 * lays the scene out afresh and keeps nothing between calls, so results hold only for the moment
 * and screen size asked about.
 */
#include "engine/ui/UIQuery.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILayout.h"

namespace engine::ui {
namespace {

// Newlines are not trimmed here; Reads deals with them by splitting into lines.
std::string_view Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

// Clips by corners: x -50 with width 200 becomes x 0 with width 150. A rectangle wholly outside
// gets a width or height of 0 rather than a negative one, which callers test for.
Rect UIQuery::OnScreen(const Rect& rect, float screenWidth, float screenHeight) {
  const float x0 = std::max(rect.x, 0.0f), y0 = std::max(rect.y, 0.0f);
  const float x1 = std::min(rect.x + rect.width, screenWidth), y1 = std::min(rect.y + rect.height, screenHeight);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

std::vector<ShownText> UIQuery::VisibleTexts(const Scene& scene, float screenWidth, float screenHeight) {
  std::vector<ShownText> shown;
  for (const LaidOutElement& element : UILayout::DrawOrder(scene, screenWidth, screenHeight)) {
    const Text* text = element.object->GetComponent<Text>();
    if (!text || !text->enabled() || text->color.a <= 0 || Trimmed(text->text).empty()) continue;
    const Rect visible = OnScreen(element.screen, screenWidth, screenHeight);
    if (visible.width <= 0 || visible.height <= 0) continue;
    // The full rectangle is stored, not the clipped one, so it may reach past the screen edges.
    shown.push_back({element.object, text->text, element.screen});
  }
  return shown;
}

bool UIQuery::Reads(std::string_view text, std::string_view wanted) {
  wanted = Trimmed(wanted);
  if (Trimmed(text) == wanted) return true;
  size_t start = 0;
  // The <= lets the empty line after a final newline be compared too: for "A\n" the second pass
  // starts at 2, equal to the size, and the third start, 3, ends the loop.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (Trimmed(text.substr(start, end - start)) == wanted) return true;
    start = end + 1;
  }
  return false;
}

SceneObject* UIQuery::FindText(const Scene& scene, std::string_view wanted, float screenWidth, float screenHeight) {
  const std::vector<ShownText> shown = VisibleTexts(scene, screenWidth, screenHeight);
  // Drawing order puts the topmost last, so searching from the back finds it first when several
  // texts match.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (Reads(it->text, wanted)) return it->object;
  }
  return nullptr;
}

std::optional<Rect> UIQuery::VisibleRect(const Scene& scene, const SceneObject& object, float screenWidth,
                                         float screenHeight) {
  if (!object.activeInHierarchy()) return std::nullopt;
  for (const LaidOutElement& element : UILayout::DrawOrder(scene, screenWidth, screenHeight)) {
    if (element.object != &object) continue;
    const Rect visible = OnScreen(element.screen, screenWidth, screenHeight);
    if (visible.width <= 0 || visible.height <= 0) return std::nullopt;
    // Being partly on screen is enough, and the uncut rectangle is returned; OnScreen gives the
    // part that can be pressed.
    return element.screen;
  }
  return std::nullopt;
}

}  // namespace engine::ui
