#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/PointerSource.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace engine::ui {

class Dropdown;

// Turns pointers into UI events, for the mouse and every finger at once. Each frame, before
// other components update, it drains the pointer source and, per pointer: on down, finds
// the topmost element under it (the last one drawn whose rectangle holds the point, among
// images and texts that are raycast targets on active objects) and gives pointer-down to
// the nearest object from there up with a PointerHandler; moves of a pressed pointer are
// drags on that object; on up, that object hears pointer-up, and a click when the pointer
// lifted over it. An open drop-down list takes the next press first. A scene needs one
// (the last created is `instance`).
class EventSystem : public Component {
 public:
  static inline EventSystem* instance = nullptr;

  static void Describe(TypeBuilder<EventSystem>& type);

  // Where every event system reads pointers instead of the engine's input (a test's script).
  static void SetPointerSource(PointerSource* source) { source_ = source; }
  static PointerSource* pointerSource() { return source_; }

  // The topmost raycast target at a screen point, or nullptr.
  SceneObject* Raycast(Vec2 screenPoint) const;
  // Takes what the source has queued and delivers it now (also called every frame).
  void Process();
  // Typed text and editing keys go to the focused text field.
  void TypeText(const std::string& text);
  void PressKey(EditKey key, bool shift = false);
  InputField* focusedField() const { return focused_.get(); }
  // The object pointer `pointerId` went down on and is still holding, or nullptr.
  SceneObject* PressedBy(int pointerId) const;
  // The object that would hear a pointer going down at this point: the nearest one, from the
  // topmost raycast target up, with a pointer handler; nullptr when the press would land on
  // nothing that reacts.
  SceneObject* HandlerAt(Vec2 screenPoint) const;
  // The nearest object from this element up with a pointer handler, or nullptr.
  static SceneObject* HandlerFor(SceneObject* element);
  // The back button (Back on a phone, Escape on the desktop, read every frame): offered to
  // the back handlers of the scene's active objects, the most recently created first, until
  // one takes it. Returns whether one did.
  bool Back();

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  struct Pointer {
    Vec2 position{0, 0};
    Vec2 pressPosition{0, 0};
    Ref<SceneObject> pressed;
  };
  void Deliver(const PointerInput& input);
  void Down(int id, Pointer& pointer);
  void Up(int id, Pointer& pointer);
  bool HandleOpenList(Vec2 position);
  void ChangeFocus(SceneObject* pressed);

  static inline PointerSource* source_ = nullptr;
  std::map<int, Pointer> pointers_;
  Ref<InputField> focused_;
  std::vector<PointerInput> drained_;
};

}  // namespace engine::ui
