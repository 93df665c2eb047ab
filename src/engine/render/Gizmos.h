#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Camera;

// Lines in the world that only a developer sees: level-design aids such as a path's node loop
// or a rig's bones, drawn over the picture while the developer overlay shows them. While it
// does not, nothing is kept, so a race pays nothing for the calls.
class Gizmos {
 public:
  struct Line {
    Vec3 from;
    Vec3 to;
    Color color;
  };

  static bool enabled() { return enabled_; }
  // Turning them off drops what was drawn.
  static void SetEnabled(bool enabled);

  static void DrawLine(const Vec3& from, const Vec3& to, const Color& color);
  // The twelve edges of an axis-aligned box.
  static void DrawWireCube(const Vec3& center, const Vec3& size, const Color& color);
  // Three great circles, one about each axis.
  static void DrawWireSphere(const Vec3& center, float radius, const Color& color);

  // What was drawn since the last Clear, oldest first.
  static const std::vector<Line>& lines() { return lines_; }
  static void Clear() { lines_.clear(); }

  // A line as `camera` sees it, in pixels from the bottom-left of its target, cut where it
  // passes behind the near plane; nothing when it lies wholly behind it.
  static std::optional<std::pair<Vec2, Vec2>> OnScreen(const Camera& camera, const Line& line);

 private:
  static inline bool enabled_ = false;
  static inline std::vector<Line> lines_;
};

}  // namespace engine
