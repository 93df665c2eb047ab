#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"

namespace engine {
class Collider;
}

// Starts a time trial: the player's vehicle rolls up to the line (the AI drives it there
// when the race manager says so) and the timed run begins at the first crossing, once.
class TimeTrialConfig : public engine::Component {
 public:
  bool runningRoutine = false;

  // What touching a trigger volume does: the finish line starts the run.
  void EnterTrigger(engine::SceneObject& other);

  static void Describe(engine::TypeBuilder<TimeTrialConfig>& type);

 protected:
  void OnStart() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Sequence StartTimeTrial();
  void SetControllable(bool controllable);
};
