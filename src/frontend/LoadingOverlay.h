#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

// The menus' loading overlay: each time a page change shows it, it covers the screen for a
// moment (keeping a second tap off the page underneath) and then clears itself.
class LoadingOverlay : public engine::Component {
 public:
  float seconds = 0.3f;  // real time, so it clears in a paused game too

  static void Describe(engine::TypeBuilder<LoadingOverlay>& type);

 protected:
  void OnEnable() override;

 private:
  engine::Sequence HideSoon();
};
