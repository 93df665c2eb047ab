#pragma once

// Registers every game component and enum with the engine's type registry, so level data
// can name them. Idempotent; call once before loading a scene.
void RegisterGameComponents();
