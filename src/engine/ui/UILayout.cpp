/*
 * Turns the scene's object tree into pixel rectangles. Nesting is worked out in canvas units from
 * the canvas downwards, and the scale is applied only to each finished rectangle. ScreenRect
 * climbs from one object to its canvas and comes back down, while DrawOrder gathers the canvases,
 * sorts them and walks each subtree.
 */
#include "engine/ui/UILayout.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {
namespace {

Rect Place(const SceneObject& object, const Rect& parent) {
  if (const auto* rect = object.GetComponent<RectTransform>()) return rect->RectIn(parent);
  return parent;
}

Rect Scaled(const Rect& units, float scale) {
  return {units.x * scale, units.y * scale, units.width * scale, units.height * scale};
}

// Children are handed the unscaled rectangle; passing the scaled one would apply the scale again
// at each level. At scale 1.5, a child 100 units wide comes out 150 pixels wide at any depth.
void Walk(SceneObject& object, Canvas& canvas, const Rect& parentUnits, float scale, std::vector<LaidOutElement>& out) {
  if (!object.activeSelf()) return;  // a hidden panel hides its whole subtree
  const Rect units = Place(object, parentUnits);
  out.push_back({&object, &canvas, Scaled(units, scale), scale});
  for (SceneObject* child : object.children()) {
    if (child->GetComponent<Canvas>()) continue;  // a nested canvas draws in its own turn
    Walk(*child, canvas, units, scale, out);
  }
}

}  // namespace

Canvas* UILayout::CanvasOf(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent()) {
    if (auto* canvas = o->GetComponent<Canvas>()) return canvas;
  }
  return nullptr;
}

// Unlike DrawOrder, this does not look at whether objects are active or the canvas is enabled, so
// a hidden element still gets a rectangle.
Rect UILayout::ScreenRect(const SceneObject& object, float screenWidth, float screenHeight) {
  std::vector<const SceneObject*> chain;
  const Canvas* canvas = nullptr;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    chain.push_back(o);
    // The nearest canvas ends the climb and is the last entry of the chain, which is why the way
    // down starts one past it. For the canvas's own object nothing is left to place, and the full
    // screen comes back.
    if ((canvas = o->GetComponent<Canvas>())) break;
  }
  if (!canvas) return {};
  const float scale = canvas->ScaleFactor(screenWidth, screenHeight);
  const Vec2 size = canvas->SizeInUnits(screenWidth, screenHeight);
  Rect units{0, 0, size.x, size.y};
  // The canvas fills the screen; its own RectTransform, if any, does not move it.
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) units = Place(**it, units);
  return Scaled(units, scale);
}

std::vector<LaidOutElement> UILayout::DrawOrder(const Scene& scene, float screenWidth, float screenHeight) {
  std::vector<Canvas*> canvases;
  auto consider = [&](SceneObject* object) {
    if (auto* canvas = object->GetComponent<Canvas>(); canvas && canvas->enabled()) canvases.push_back(canvas);
  };
  for (SceneObject* root : scene.roots()) {
    if (!root->activeSelf()) continue;
    consider(root);
    for (SceneObject* below : root->Descendants(false)) consider(below);
  }
  // Stability matters: canvases with equal sortOrder keep the order in which they were collected.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  std::vector<LaidOutElement> out;
  for (Canvas* canvas : canvases) {
    const float scale = canvas->ScaleFactor(screenWidth, screenHeight);
    const Vec2 size = canvas->SizeInUnits(screenWidth, screenHeight);
    const Rect units{0, 0, size.x, size.y};
    SceneObject& root = canvas->object();
    out.push_back({&root, canvas, Scaled(units, scale), scale});
    for (SceneObject* child : root.children()) {
      // Walk checks only the children of the object it is given, so the first level needs the same
      // test here.
      if (child->GetComponent<Canvas>()) continue;
      Walk(*child, *canvas, units, scale, out);
    }
  }
  return out;
}

}  // namespace engine::ui
