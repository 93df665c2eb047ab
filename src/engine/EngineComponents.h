#pragma once

namespace engine {

// Registers the engine's own components and enums with the type registry. Idempotent; the
// Engine calls it when it is made.
void RegisterEngineComponents();

}  // namespace engine
