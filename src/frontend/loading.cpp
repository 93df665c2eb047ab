/*
 * Starts a delayed call by name, so the string must match Describe's.
 */
#include "frontend/loading.h"

#include "engine/core/Engine.h"

void loading::OnStart() { Invoke("Scene", 7); }

void loading::Scene() { engine::Scenes::Load("MainMenu"); }

void loading::Describe(engine::TypeBuilder<loading>& type) { type.Method("Scene", &loading::Scene); }
