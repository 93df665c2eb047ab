#include "hud/FramerateCounter.h"

#include <string>

#include "engine/core/Time.h"
#include "engine/input/Input.h"

void FramerateCounter::OnStart() {
  fpsText = GetComponent<engine::ui::Text>();
  timeleft = updateInterval;
  if (toggleKey != engine::KeyCode::None) shown = false;
  if (engine::ui::Text* text = fpsText.get()) text->SetEnabled(shown);
}

void FramerateCounter::OnUpdate() {
  if (toggleKey != engine::KeyCode::None && engine::Input::GetKeyDown(toggleKey)) {
    shown = !shown;
    if (engine::ui::Text* text = fpsText.get()) text->SetEnabled(shown);
  }
  const float frameTime = engine::Time::deltaTime();
  // A paused game has frames of no game time; counting them would divide by zero and spoil
  // the reading after the pause, so they wait for the game to run again.
  if (frameTime <= 0) return;
  timeleft -= frameTime;
  accum += engine::Time::timeScale() / frameTime;
  ++frames;
  if (timeleft <= 0) ShowReading();
}

void FramerateCounter::ShowReading() {
  const float fps = accum / static_cast<float>(frames);
  // Exactly 30 or 20 keeps the colour of the last reading.
  if (fps > 30) {
    color = engine::Color::Green();
  } else if (fps > 20 && fps < 30) {
    color = engine::Color::Yellow();
  } else if (fps < 20) {
    color = engine::Color::Red();
  }
  if (engine::ui::Text* text = fpsText.get()) {
    text->text = std::to_string(static_cast<long long>(fps)) + " FPS";
    text->color = color;
  }
  accum = 0;
  frames = 0;
  timeleft = updateInterval;
}

void FramerateCounter::Describe(engine::TypeBuilder<FramerateCounter>& type) {
  type.Field("updateInterval", &FramerateCounter::updateInterval);
  type.Field("fpsText", &FramerateCounter::fpsText);
  type.Field("accum", &FramerateCounter::accum);
  type.Field("frames", &FramerateCounter::frames);
  type.Field("timeleft", &FramerateCounter::timeleft);
  type.Field("color", &FramerateCounter::color);
  type.Field("toggleKey", &FramerateCounter::toggleKey);
  type.Field("shown", &FramerateCounter::shown);
}
