#pragma once

#include "engine/core/Math.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

// What a pointer handler hears: which pointer, where it is now and where it went down.
struct PointerEventData {
  int pointerId = 0;
  Vec2 position{0, 0};       // screen pixels, bottom-left origin
  Vec2 pressPosition{0, 0};  // where it went down
  Vec2 delta{0, 0};          // since the last event of this pointer
  SceneObject* pressed = nullptr;  // the object that received the pointer-down
};

// A component that reacts to pointers on its object's rectangle. The event system finds
// the topmost element under a pointer and gives the event to the nearest object, from
// that element up, with a handler. A finger held on a button sees down, then up when it
// lifts (wherever it is then), then click if it lifted over the same object.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData& /*data*/) {}
  virtual void OnPointerUp(const PointerEventData& /*data*/) {}
  virtual void OnPointerClick(const PointerEventData& /*data*/) {}
  // Every move of a pointer that went down on this object, until it lifts.
  virtual void OnDrag(const PointerEventData& /*data*/) {}
};

}  // namespace engine::ui
