#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/ui/BackHandler.h"

namespace engine {
class SceneObject;
namespace ui {
class Text;
}
}  // namespace engine

// The level page of the mode and level screen: the ladder of the mode picked on the mode page,
// up to 12 level buttons of which the first "Mission1".."Mission7" are open. Each level button
// has its lock overlay as child 1 and its selection marker as child 2. Picking a level shows the
// play button, which starts the race scene at that level.
class LevelSelection : public engine::Component, public engine::ui::BackHandler {
 public:
  static constexpr int kLevelsPerMode = 12;

  engine::Ref<engine::ui::Text> Coins;
  engine::Ref<engine::SceneObject> ModePanel;
  std::vector<engine::Ref<engine::SceneObject>> LevelsScrollviews;  // one list per mode
  std::vector<engine::Ref<engine::SceneObject>> Levels;             // the level buttons of mode 0
  std::vector<engine::Ref<engine::SceneObject>> Levels1;
  std::vector<engine::Ref<engine::SceneObject>> Levels2;
  std::vector<engine::Ref<engine::SceneObject>> Levels3;
  std::vector<engine::Ref<engine::SceneObject>> Levels4;
  std::vector<engine::Ref<engine::SceneObject>> Levels5;
  std::vector<engine::Ref<engine::SceneObject>> Levels6;
  engine::Ref<engine::SceneObject> NextButton_On_Levels;
  int levelOpen = 0;
  int levelOpen1 = 0;
  int levelOpen2 = 0;
  int levelOpen3 = 0;
  int levelOpen4 = 0;
  int levelOpen5 = 0;
  int levelOpen6 = 0;
  int i = 0;
  engine::Ref<engine::SceneObject> LoadingPanel;

  void SelectLevel(int index);
  void NextOnLevels();
  void BackFromLevels();
  void AllLevelsSrollviewoff();
  void AllLevelSelectorsOff();

  // Back returns to the mode page.
  bool OnBack() override {
    BackFromLevels();
    return true;
  }

  static void Describe(engine::TypeBuilder<LevelSelection>& type);

 protected:
  // Every time the page opens, since the mode may have changed on the mode page meanwhile.
  void OnEnable() override;
  void OnUpdate() override;

 private:
  // The level buttons of a mode (empty for a mode outside 0..6), and its open count field.
  std::vector<engine::Ref<engine::SceneObject>>* LevelsOf(int mode);
  int* LevelOpenOf(int mode);
  void OpenLevels();
  void ShowCoins();
};
