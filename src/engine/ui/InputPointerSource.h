#pragma once

#include <map>

#include "engine/ui/PointerSource.h"

namespace engine::ui {

// The engine's input as pointers: the left mouse button is pointer 0, finger n is pointer
// n + 1. It reads the frame's input state, so a press and release between two frames still
// arrives as a down and then an up. The event system reads it when no other source is set.
class InputPointerSource : public PointerSource {
 public:
  void Drain(std::vector<PointerInput>& out) override;

 private:
  bool mouseHeld_ = false;
  Vec2 mouseAt_{0, 0};
  std::map<int, Vec2> fingers_;  // pointer id -> last position
};

}  // namespace engine::ui
