#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Image.h"

// Sweeps a band of light across a menu picture, over and over, while the picture shows. The
// picture's material ("UI/Shine") takes the band's width as "_Width" and its place as
// "_TimeController".
class ShiningItem : public engine::Component {
 public:
  float shiningTime = 1.0f;  // seconds of one sweep
  float width = 0.2f;        // band width during a sweep
  float Max = 0;             // band place at the end of a sweep
  float Min = 0;             // band place at its start
  engine::Ref<engine::ui::Image> sr;
  bool isShining = false;

  static void Describe(engine::TypeBuilder<ShiningItem>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Sequence Shine();
  void Set(const char* property, float value);
};
