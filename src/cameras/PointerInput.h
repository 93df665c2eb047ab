#pragma once

#include "engine/core/Math.h"

// One finger on the screen as a camera reads it: where it is and how far it moved since the
// last frame, in screen pixels.
struct PointerTouch {
  engine::Vec2 position{0, 0};
  engine::Vec2 deltaPosition{0, 0};
  bool moved = false;
};

// What the showcase cameras read of the pointer in one frame: the fingers, the secondary mouse
// button ("Fire2") and the mouse axes ("Mouse X", "Mouse Y", "Mouse ScrollWheel").
struct PointerInput {
  int touchCount = 0;
  PointerTouch firstTouch;
  bool fire2 = false;
  float mouseX = 0;
  float mouseY = 0;
  float mouseScrollWheel = 0;
};
