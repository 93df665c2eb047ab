#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/ui/BackHandler.h"

namespace engine {
class AudioSource;
class SceneObject;
namespace ui {
class Dropdown;
class Scrollbar;
class Text;
}  // namespace ui
}  // namespace engine

// The mode page of the mode and level screen: the seven race modes as cards, the race-settings
// panel (laps, opponents, their difficulty) and the way on to the level page. The mode picked
// last stays in `modenumber` for the level page and the race that follows; the race settings
// go to the preferences store.
class ModesSelection : public engine::Component, public engine::ui::BackHandler {
 public:
  engine::Ref<engine::ui::Text> Coins;
  engine::Ref<engine::AudioSource> Sound;
  engine::Ref<engine::SceneObject> NextButton_onModes;
  engine::Ref<engine::SceneObject> Selectlapspanel;
  engine::Ref<engine::SceneObject> LevelsPanel;
  engine::Ref<engine::ui::Scrollbar> ModesScrollview;
  std::vector<engine::Ref<engine::SceneObject>> Modes;  // child 1 of each card is its marker
  engine::Ref<engine::ui::Dropdown> LapDropdown;        // entry i: i + 1 laps
  engine::Ref<engine::ui::Dropdown> AIRacersDropdown;   // entry i: i + 1 opponents
  engine::Ref<engine::ui::Dropdown> RacetypeDropdown;   // the opponents' difficulty
  static inline int modenumber = 0;
  float min = 0.0f;
  float max = 0.657f;
  bool left = false;
  bool right = false;
  bool once = false;
  engine::Ref<engine::SceneObject> loading;
  std::vector<engine::Ref<engine::SceneObject>> LevelPanels;

  // The mode texts, in mode-number order, as "RaceType" stores them.
  static const std::vector<std::string>& ModeTexts();
  // The mode number of a mode text, or -1.
  static int ModeNumber(const std::string& text);

  void SelecMode(const std::string& text);
  void rightbtn();
  void leftbtn();
  void Next_on_Modes();
  void Next_on_LapsPanel();
  void SetValues();
  void backbtnonModes();
  void AllSelectorsOff();

  // Back closes the race settings, else leaves for the main menu.
  bool OnBack() override;

  static void Describe(engine::TypeBuilder<ModesSelection>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void ShowCoins();
  // The settings panel starts from the race settings stored last.
  void ShowStoredSettings();
};
