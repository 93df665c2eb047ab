/*
 * Waits five seconds of game time from start, then loads the scene at build index 1.
 */
#include "frontend/LoadingScript.h"

#include "engine/core/Engine.h"

void LoadingScript::OnStart() { StartSequence(OpenNextScene()); }

engine::Sequence LoadingScript::OpenNextScene() {
  co_await engine::WaitSeconds{5};
  engine::Scenes::Load(1);
}

void LoadingScript::Describe(engine::TypeBuilder<LoadingScript>&) {}
