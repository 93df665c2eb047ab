#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "frontend/MenuLinks.h"

namespace engine {
class AudioSource;
class SceneObject;
namespace ui {
class Slider;
class Text;
}  // namespace ui
}  // namespace engine

// The main menu: the coins, the music and sound sliders, the settings and exit panels, the two
// pages on the way to the bus screen and the links to the store and the privacy policy. Its
// buttons and sliders call the handlers below by name.
class MainMenu_Tarmaro : public engine::Component {
 public:
  static engine::Ref<MainMenu_Tarmaro> instance;

  engine::Ref<engine::SceneObject> Exit_Panel;
  engine::Ref<engine::SceneObject> Menu_Panel;
  engine::Ref<engine::SceneObject> Loading_Panel;
  engine::Ref<engine::SceneObject> mode1;
  engine::Ref<engine::SceneObject> mode2;
  engine::Ref<engine::SceneObject> setting;
  engine::Ref<engine::ui::Text> Coins;
  engine::Ref<engine::ui::Text> Coins1;
  engine::Ref<engine::ui::Text> Coins2;
  engine::Ref<engine::ui::Slider> Musicslider;
  engine::Ref<engine::ui::Slider> Soundslider;
  engine::Ref<engine::AudioSource> Sound;
  std::vector<engine::Ref<engine::AudioSource>> Music;
  // The addresses RateUS, MoreApps and Privacy open (a configuration file of the build).
  std::shared_ptr<const MenuLinks> links;

  static void Describe(engine::TypeBuilder<MainMenu_Tarmaro>& type);

  void settingon();
  void Setting_off();
  void PlaY();
  void mode1BTn1();
  void mode2BTn1();
  void backmode1();
  void backmode2();
  void RateUS();
  void MoreApps();
  void Privacy();
  void Exit();
  void Exit_Yes();
  void Exit_No();
  void MusicSelector();
  void volumeSelector();
  void UpdateCoins();
  // What the back key does on the page showing: close the panel, go one page back, or ask
  // before leaving the game.
  void Back();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void ShowCoins();
  void Open(const std::string MenuLinks::*address, const char* what);
};
