/*
 * Turns the polled mouse and touch state into Down, Move and Up events appended to the caller's
 * list. Drain compares the current state with what the previous call left in mouseHeld_, mouseAt_
 * and fingers_, so movement and release are found by difference. Mouse events come before finger
 * events.
 */
#include "engine/ui/InputPointerSource.h"

#include <set>

#include "engine/input/Input.h"
#include "engine/ui/DeveloperOverlay.h"

namespace engine::ui {

void InputPointerSource::Drain(std::vector<PointerInput>& out) {
  const Vec2 mouse = Input::mousePosition();
  // A press made while the overlay captures the mouse leaves mouseHeld_ false, so its later moves
  // and release are not reported either.
  if (Input::GetMouseButtonDown(0) && !mouseHeld_ && !DeveloperOverlay::capturesMouse()) {
    out.push_back({0, PointerAction::Down, mouse});
    mouseHeld_ = true;
  } else if (mouseHeld_ && mouse != mouseAt_) {
    out.push_back({0, PointerAction::Move, mouse});
  }
  // The second test ends the hold when the button is no longer down though no release was seen;
  // otherwise pointer 0 would stay pressed.
  if (mouseHeld_ && (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0))) {
    out.push_back({0, PointerAction::Up, mouse});
    mouseHeld_ = false;
  }
  mouseAt_ = mouse;

  std::set<int> present;
  for (const Touch& touch : Input::touches()) {
    const int id = touch.fingerId + 1;
    present.insert(id);
    auto known = fingers_.find(id);
    if (known == fingers_.end()) {
      // A touch that began and ended between two frames still presses what it touched.
      out.push_back({id, PointerAction::Down, touch.position});
      known = fingers_.emplace(id, touch.position).first;
    } else if (touch.position != known->second) {
      out.push_back({id, PointerAction::Move, touch.position});
      known->second = touch.position;
    }
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
      out.push_back({id, PointerAction::Up, touch.position});
      fingers_.erase(known);
    }
  }
  // Fingers gone without an end (input let go of everything) are lifted where they were.
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    if (present.count(it->first)) {
      ++it;
      continue;
    }
    out.push_back({it->first, PointerAction::Up, it->second});
    it = fingers_.erase(it);
  }
}

}  // namespace engine::ui
