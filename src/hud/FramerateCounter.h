#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Text.h"

// The frame-rate readout: the average of the frames of each `updateInterval`, as "59 FPS",
// green when smooth, yellow when it drags, red when it stutters.
class FramerateCounter : public engine::Component {
 public:
  float updateInterval = 0.5f;
  engine::Ref<engine::ui::Text> fpsText;
  float accum = 0;
  int frames = 0;
  float timeleft = 0;
  engine::Color color = engine::Color::White();
  // With a key set the readout starts hidden and the key shows and hides it; None keeps it
  // always on.
  engine::KeyCode toggleKey = engine::KeyCode::None;
  bool shown = true;

  static void Describe(engine::TypeBuilder<FramerateCounter>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void ShowReading();
};
