#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class SceneObject;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

// The bus screen: one bus at a time with arrows to step through them, its price and stats, the
// purchase with coins after a confirmation, and for a bus the player owns the way on to the
// mode screen. The bus shown and its price index live in the store ("MyPlayers",
// "PlayerPrice"), back at the first bus on every opening.
class PlayerSelection : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> Sound;
  std::vector<engine::Ref<engine::SceneObject>> PlayerList;  // named as the vehicle templates
  std::vector<int> Players_Price;
  std::vector<engine::Ref<engine::SceneObject>> powerimg;
  engine::Ref<engine::ui::Text> Total_Currency;
  engine::Ref<engine::ui::Text> Player_Price_Text;
  engine::Ref<engine::SceneObject> buy_Button;
  engine::Ref<engine::SceneObject> LockButton;
  engine::Ref<engine::SceneObject> NextButton;
  engine::Ref<engine::SceneObject> Player_Selection_Panel;
  engine::Ref<engine::SceneObject> Are_You_Sure;
  engine::Ref<engine::SceneObject> NoEnoughMoney;
  engine::Ref<engine::ui::Button> leftarrow;
  engine::Ref<engine::ui::Button> rightarrow;
  float speed = 0;
  engine::Ref<engine::SceneObject> LoadingPanel;
  // The purchase prompt's line: what the bus costs of the coins the player has.
  engine::Ref<engine::ui::Text> confirmText;

  // Set when the player leaves for the main menu, which then reopens on its second page.
  static inline bool back = false;

  static void Describe(engine::TypeBuilder<PlayerSelection>& type);

  void Right_Pressed();
  void Left_Pressed();
  void onBuyButtonPressed();
  void onYesButtonPressed();
  void onNoButtonPressed();
  void OnNext();
  void OnBack();
  void No_Enough_Money();
  void Conditions();
  void All_Player_Off();
  void All_text_Buttons_Off();
  void powerimgsoff();
  // The back key: closes the confirmation when it is open, else leaves for the main menu.
  void Back();

  // Bus 0, or bus k when "car" + k holds 1.
  static bool Owned(int bus);

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Step(int by);
  void ShowOwnership(bool owned);
  int Price() const;
};
