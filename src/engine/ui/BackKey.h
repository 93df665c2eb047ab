#pragma once

#include "engine/core/Component.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/UIEvent.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace engine::ui {

// Wires the back button (Android's Back, the desktop's Escape) to a screen in level data: while
// its object is active, a press runs `onBack` and goes no further.
class BackKey : public Component, public BackHandler {
 public:
  UIEvent onBack;

  static void Describe(TypeBuilder<BackKey>& type);

  bool OnBack() override;
};

}  // namespace engine::ui
