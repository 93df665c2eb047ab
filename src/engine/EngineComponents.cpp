/*
 * Ties the engine's component types and enums to text names in the global registry, and gives
 * Graphics the maker of its UI overlay. Render and physics components are added by their own
 * functions; animation, audio, input and UI types are listed here directly. Enums go in as pairs
 * of name and value, so that a value can be matched with its text. A component or enumerator added
 * to these lists' types does not appear by itself: it needs its own entry.
 */
#include "engine/EngineComponents.h"

#include "engine/animation/Animation.h"
#include "engine/animation/HumanoidRig.h"
#include "engine/audio/Audio.h"
#include "engine/core/Reflection.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/Physics.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRenderer.h"

namespace engine {

void RegisterEngineComponents() {
  Registry& registry = Registry::Global();

  RegisterRenderComponents(registry);
  // Takes no registry, unlike the render call above, so pointing `registry` at another one would
  // not redirect the physics types.
  RegisterPhysicsComponents();

  registry.Add<HumanoidRig>("HumanoidRig");
  registry.Add<Animation>("Animation");
  registry.Add<AudioSource>("AudioSource");
  registry.Add<AudioListener>("AudioListener");
  // The key names come from KeyCodeNames() instead of a list here, so that table is the place to
  // change them.
  registry.AddEnum<KeyCode>("KeyCode", KeyCodeNames());

  // The UI types are registered without their namespace: ui::Text goes under plain "Text", in the
  // same registry as the components above.
  registry.Add<ui::Canvas>("Canvas");
  registry.Add<ui::RectTransform>("RectTransform");
  registry.Add<ui::Text>("Text");
  registry.Add<ui::Image>("Image");
  registry.Add<ui::Button>("Button");
  registry.Add<ui::Slider>("Slider");
  registry.Add<ui::Toggle>("Toggle");
  registry.Add<ui::Dropdown>("Dropdown");
  registry.Add<ui::Scrollbar>("Scrollbar");
  registry.Add<ui::InputField>("InputField");
  registry.Add<ui::BackKey>("BackKey");
  registry.Add<ui::EventSystem>("EventSystem");
  registry.Add<ui::TextMesh>("TextMesh");
  // Passes the function itself without calling it, so no UI renderer is made at this point.
  Graphics::SetOverlayFactory(ui::UIRenderer::Make);

  using ui::TextAnchor;
  // The texts are written by hand beside the enumerators. The compiler checks the enumerator but
  // not the spelling of the text, and renaming one leaves the other unchanged.
  registry.AddEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                              {"UpperCenter", TextAnchor::UpperCenter},
                                              {"UpperRight", TextAnchor::UpperRight},
                                              {"MiddleLeft", TextAnchor::MiddleLeft},
                                              {"MiddleCenter", TextAnchor::MiddleCenter},
                                              {"MiddleRight", TextAnchor::MiddleRight},
                                              {"LowerLeft", TextAnchor::LowerLeft},
                                              {"LowerCenter", TextAnchor::LowerCenter},
                                              {"LowerRight", TextAnchor::LowerRight}});
  registry.AddEnum<ui::ImageType>("ImageType", {{"Simple", ui::ImageType::Simple},
                                                {"Sliced", ui::ImageType::Sliced},
                                                {"Filled", ui::ImageType::Filled}});
  registry.AddEnum<ui::FillMethod>("FillMethod", {{"Horizontal", ui::FillMethod::Horizontal},
                                                  {"Vertical", ui::FillMethod::Vertical},
                                                  {"Radial360", ui::FillMethod::Radial360}});
  // An enumerator left out of this list still compiles, but has no name in the registry.
  registry.AddEnum<ui::SliderDirection>("SliderDirection", {{"LeftToRight", ui::SliderDirection::LeftToRight},
                                                            {"RightToLeft", ui::SliderDirection::RightToLeft},
                                                            {"BottomToTop", ui::SliderDirection::BottomToTop},
                                                            {"TopToBottom", ui::SliderDirection::TopToBottom}});
  using ui::EventArgument;
  registry.AddEnum<EventArgument>("EventArgument", {{"None", EventArgument::None},
                                                    {"Int", EventArgument::Int},
                                                    {"Float", EventArgument::Float},
                                                    {"Bool", EventArgument::Bool},
                                                    {"String", EventArgument::String},
                                                    {"Dynamic", EventArgument::Dynamic}});
}

}  // namespace engine
