#pragma once

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace engine::ui {

// The developer's window onto a running scene (F1 shows and hides it): the object tree,
// the chosen object's components with every described field live (edited in place for
// flags, numbers and texts; other fields shown as their level-data JSON), the frame
// time and the renderer's draw calls, and the level-design lines of the Gizmos.
class DeveloperOverlay {
 public:
  static bool visible() { return visible_; }
  static void SetVisible(bool visible) { visible_ = visible; }
  static void Toggle() { visible_ = !visible_; }
  // The object the inspector shows, or nullptr.
  static SceneObject* selected();
  static void Select(SceneObject* object);
  // Adds the overlay's windows to the current drawing frame.
  static void Build(Scene& scene);
  // The mouse is over one of its windows: the game's UI leaves the mouse to it.
  static bool capturesMouse() { return capturesMouse_; }
  static void SetCapturesMouse(bool captures) { capturesMouse_ = captures; }
  // Whether the level-design lines (Gizmos) are drawn while the overlay shows.
  static bool showGizmos() { return showGizmos_; }
  static void SetShowGizmos(bool show) { showGizmos_ = show; }

 private:
  static inline bool visible_ = false;
  static inline bool capturesMouse_ = false;
  static inline bool showGizmos_ = true;
};

}  // namespace engine::ui
