#pragma once

namespace engine {

// The size in pixels of what cameras without a target texture draw to: the window, the
// screenshot being taken, or a fixed size when nothing is drawn (headless).
class Screen {
 public:
  static constexpr int kHeadlessWidth = 1280;
  static constexpr int kHeadlessHeight = 720;

  static int width();
  static int height();
  // Called by the runner that owns the output; sizes below 1 become 1.
  static void SetSize(int width, int height);
};

}  // namespace engine
