#pragma once

namespace engine {

class Registry;

// Registers the renderer's components and enums (called from RegisterEngineComponents).
void RegisterRenderComponents(Registry& registry);

}  // namespace engine
