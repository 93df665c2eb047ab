#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine::ui {

enum class PointerAction { Down, Move, Up };

// What one pointer did: the mouse (id 0) or a finger (id 1 and up), in screen pixels from
// the bottom-left of the screen.
struct PointerInput {
  int pointerId = 0;
  PointerAction action = PointerAction::Down;
  Vec2 position{0, 0};
};

// Where the event system reads pointers from: the window's mouse and touches, or a script.
class PointerSource {
 public:
  virtual ~PointerSource() = default;
  // Appends what happened since the last call, oldest first.
  virtual void Drain(std::vector<PointerInput>& out) = 0;
};

// Pointers a test (or a tool) moves by hand; it also serves as the queue the window fills.
class ScriptedPointerSource : public PointerSource {
 public:
  void Down(int pointerId, Vec2 position) { queued_.push_back({pointerId, PointerAction::Down, position}); }
  void Move(int pointerId, Vec2 position) { queued_.push_back({pointerId, PointerAction::Move, position}); }
  void Up(int pointerId, Vec2 position) { queued_.push_back({pointerId, PointerAction::Up, position}); }
  void Drain(std::vector<PointerInput>& out) override {
    out.insert(out.end(), queued_.begin(), queued_.end());
    queued_.clear();
  }

 private:
  std::vector<PointerInput> queued_;
};

}  // namespace engine::ui
