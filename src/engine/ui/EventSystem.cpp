/*
 * Carries queued pointer inputs to the handlers on UI objects. Process drains the source and
 * Deliver sends each input, by its pointer id, to Down, to the drag handlers or to Up. A pointer's
 * entry in `pointers_` remembers the object it pressed, so drags and the release go to that object
 * wherever the pointer is by then. Presses also move the text focus, which decides where typed
 * text and editing keys go.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputPointerSource.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILayout.h"

namespace engine::ui {
namespace {

// The right and top edges are outside: a rectangle from 0 with width 100 holds 0 but not 100, so a
// point on the edge shared by two neighbours belongs to one of them.
bool Contains(const Rect& r, Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height; }

bool IsRaycastTarget(const SceneObject& object) {
  if (const auto* image = object.GetComponent<Image>(); image && image->enabled() && image->raycastTarget) return true;
  if (const auto* text = object.GetComponent<Text>(); text && text->enabled() && text->raycastTarget) return true;
  return false;
}

// Disabled components are left out, so an object whose handlers are all disabled is passed over
// and its parent gets the press.
std::vector<PointerHandler*> HandlersOn(const SceneObject& object) {
  std::vector<PointerHandler*> handlers;
  for (const auto& component : object.components()) {
    if (!component->isActiveAndEnabled()) continue;
    if (auto* handler = dynamic_cast<PointerHandler*>(component.get())) handlers.push_back(handler);
  }
  return handlers;
}

// The nearest object, from the hit element up, that handles pointers.
SceneObject* HandlerObject(SceneObject* hit) {
  for (SceneObject* o = hit; o; o = o->parent()) {
    if (!HandlersOn(*o).empty()) return o;
  }
  return nullptr;
}

Vec2 ScreenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

}  // namespace

void EventSystem::Describe(TypeBuilder<EventSystem>& type) {
  // Pointers are read before anything else updates, so a held button is seen the same frame.
  type.Order(-1000);
}

void EventSystem::OnCreate() { instance = this; }

void EventSystem::OnDestroy() {
  // A newer event system may already have taken `instance`; destroying an older one must not clear
  // it.
  if (instance == this) instance = nullptr;
}

SceneObject* EventSystem::Raycast(Vec2 screenPoint) const {
  const Vec2 size = ScreenSize();
  const auto elements = UILayout::DrawOrder(scene(), size.x, size.y);
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    if (IsRaycastTarget(*it->object) && Contains(it->screen, screenPoint)) return it->object;
  }
  return nullptr;
}

SceneObject* EventSystem::HandlerAt(Vec2 screenPoint) const { return HandlerObject(Raycast(screenPoint)); }

SceneObject* EventSystem::HandlerFor(SceneObject* element) { return HandlerObject(element); }

bool EventSystem::Back() {
  const std::vector<BackHandler*> handlers = scene().FindComponents<BackHandler>();
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    // BackHandler gives no active state itself, so the component side of the same object is asked.
    // A handler that is not a Component is offered the call without this check.
    const auto* component = dynamic_cast<const Component*>(*it);
    if (component && !component->isActiveAndEnabled()) continue;
    if ((*it)->OnBack()) return true;
  }
  return false;
}

SceneObject* EventSystem::PressedBy(int pointerId) const {
  // Uses find, not [], so asking about an unknown pointer adds no entry.
  auto found = pointers_.find(pointerId);
  return found == pointers_.end() ? nullptr : found->second.pressed.get();
}

void EventSystem::Process() {
  static InputPointerSource engineInput;
  drained_.clear();
  (source_ ? *source_ : static_cast<PointerSource&>(engineInput)).Drain(drained_);
  for (const PointerInput& input : drained_) Deliver(input);
}

void EventSystem::OnUpdate() {
  Process();
  // Android's Back key arrives as Escape.
  if (Input::GetKeyDown(KeyCode::Escape)) Back();
}

void EventSystem::Deliver(const PointerInput& input) {
  // Creates the entry on first sight, also for a pointer that moves without having pressed. Map
  // references survive insertions, so this one stays good until the erase below.
  Pointer& pointer = pointers_[input.pointerId];
  // Kept before the overwrite for the drag delta: a move from (100, 50) to (104, 50) gives (4, 0).
  const Vec2 previous = pointer.position;
  pointer.position = input.position;
  switch (input.action) {
    case PointerAction::Down: Down(input.pointerId, pointer); break;
    case PointerAction::Move:
      if (SceneObject* pressed = pointer.pressed.get()) {
        PointerEventData data{input.pointerId, pointer.position, pointer.pressPosition, pointer.position - previous, pressed};
        for (PointerHandler* handler : HandlersOn(*pressed)) handler->OnDrag(data);
      }
      break;
    case PointerAction::Up:
      Up(input.pointerId, pointer);
      // Erased only after Up, which works on this entry; during pointer-up and click handlers
      // PressedBy still returns the object.
      pointers_.erase(input.pointerId);
      break;
  }
}

void EventSystem::Down(int id, Pointer& pointer) {
  pointer.pressPosition = pointer.position;
  // Cleared before the early returns, so a press that closes a list or hits nothing leaves no
  // object for later drags or a click.
  pointer.pressed = nullptr;
  if (HandleOpenList(pointer.position)) return;
  SceneObject* target = HandlerObject(Raycast(pointer.position));
  // Done before the target test, so a press on nothing also ends editing, and before pointer-down,
  // so the old field ends its edit before a new one takes focus.
  ChangeFocus(target);
  if (!target) return;
  pointer.pressed = target;
  PointerEventData data{id, pointer.position, pointer.pressPosition, {0, 0}, target};
  for (PointerHandler* handler : HandlersOn(*target)) handler->OnPointerDown(data);
}

void EventSystem::Up(int id, Pointer& pointer) {
  SceneObject* pressed = pointer.pressed.get();
  if (!pressed) return;
  PointerEventData data{id, pointer.position, pointer.pressPosition, {0, 0}, pressed};
  // Handlers are found again for each call: a handler may hide its own object.
  for (PointerHandler* handler : HandlersOn(*pressed)) handler->OnPointerUp(data);
  // A pointer-up handler may have destroyed or hidden the object, in which case there is no click.
  if (pressed->IsDestroyed() || !pressed->activeInHierarchy()) return;
  // Compares handler objects, not the elements hit: pressing a button's picture and lifting over
  // its child label still clicks the button.
  if (HandlerObject(Raycast(pointer.position)) != pressed) return;
  for (PointerHandler* handler : HandlersOn(*pressed)) handler->OnPointerClick(data);
}

// Handles the first expanded list found and returns true whether or not an entry was hit; a press
// outside the entries just closes it.
bool EventSystem::HandleOpenList(Vec2 position) {
  for (Dropdown* dropdown : scene().FindComponents<Dropdown>()) {
    if (!dropdown->expanded()) continue;
    const Vec2 size = ScreenSize();
    const Rect own = UILayout::ScreenRect(dropdown->object(), size.x, size.y);
    const int count = static_cast<int>(dropdown->options.size());
    // Closed before SetValue, so listeners of onValueChanged find the list already shut.
    dropdown->Hide();
    for (int k = 0; k < count; ++k) {
      if (Contains(Dropdown::ItemRect(own, k, count), position)) dropdown->SetValue(k);
    }
    // The press that closes a list does nothing else.
    return true;
  }
  return false;
}

void EventSystem::ChangeFocus(SceneObject* pressed) {
  InputField* next = pressed ? pressed->GetComponent<InputField>() : nullptr;
  InputField* current = focused_.get();
  // Unfocus fires onEndEdit, so pressing the field that already has focus must not reach it.
  if (current && current != next) current->Unfocus();
  focused_ = next;
}

void EventSystem::TypeText(const std::string& text) {
  // Pressing Enter unfocuses the field but leaves `focused_` pointing at it, so the field's own
  // flag is checked too.
  if (InputField* field = focused_.get(); field && field->focused()) field->Type(text);
}

void EventSystem::PressKey(EditKey key, bool shift) {
  if (InputField* field = focused_.get(); field && field->focused()) field->Press(key, shift);
}

}  // namespace engine::ui
