#pragma once

namespace engine::ui {

// A screen's answer to the player's back button: Back on an Android phone, Escape on the
// desktop. The event system hears the key and offers the press to the handlers on active
// objects, the most recently created first, until one takes it; a screen component
// implements this to go where its own back button goes.
class BackHandler {
 public:
  virtual ~BackHandler() = default;
  // True when this screen used the press, which then goes no further.
  virtual bool OnBack() = 0;
};

}  // namespace engine::ui
