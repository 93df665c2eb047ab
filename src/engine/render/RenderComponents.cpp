/*
 * Tells the registry about the renderer's enums and component types, each under a text name. The
 * enums go in first, then the components; RenderSettings, for one, describes a field whose type is
 * the FogMode enum.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshScatter.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Skybox.h"

namespace engine {

void RegisterRenderComponents(Registry& registry) {
  // Each value is paired with its text by hand, so a value added to one of these enums needs an
  // entry here too.
  registry.AddEnum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                          {"SolidColor", CameraClearFlags::SolidColor},
                                                          {"Depth", CameraClearFlags::Depth},
                                                          {"Nothing", CameraClearFlags::Nothing}});
  registry.AddEnum<LightType>("LightType",
                              {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}});
  registry.AddEnum<LightShadows>("LightShadows",
                                 {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});
  registry.AddEnum<FogMode>("FogMode", {{"Linear", FogMode::Linear},
                                        {"Exponential", FogMode::Exponential},
                                        {"ExponentialSquared", FogMode::ExponentialSquared}});
  // The string is the name the type is registered under, separate from the C++ identifier:
  // renaming a class leaves it unchanged, and changing the string changes the registered name.
  registry.Add<Camera>("Camera");
  registry.Add<MeshFilter>("MeshFilter");
  registry.Add<MeshRenderer>("MeshRenderer");
  registry.Add<MeshScatter>("MeshScatter");
  registry.Add<Light>("Light");
  registry.Add<ParticleRenderer>("ParticleRenderer");
  registry.Add<RenderSettings>("RenderSettings");
  registry.Add<Skybox>("Skybox");
}

}  // namespace engine
