/*
 * Drives the bus shop from two indices kept in the store, the bus on show and its price, which
 * start at 0 on opening and move together by one per arrow press. Step hides the old view, moves
 * and clamps both indices, then shows the bus, its stats and either the price and buy controls or
 * the way on. A purchase goes from onBuyButtonPressed, which compares coins with price, through
 * the confirmation panel to onYesButtonPressed, which takes the coins and records the bus.
 * OnUpdate refreshes the coin total and the arrows every frame.
 */
#include "frontend/PlayerSelection.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "frontend/StoredData.h"

namespace {

void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// Gives null outside the list. The stored index is clamped to the bus count, not to this list's
// size, so a shorter list would otherwise be read past its end.
engine::SceneObject* At(const std::vector<engine::Ref<engine::SceneObject>>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index].get() : nullptr;
}

void Interactable(const engine::Ref<engine::ui::Button>& button, bool on) {
  if (button) button->interactable = on;
}

}  // namespace

bool PlayerSelection::Owned(int bus) { return StoredData::BusOwned(bus); }

// Bus 0 is everyone's, so the opening view needs no price, buy button or lock; hiding them agrees
// with both indices at 0.
void PlayerSelection::OnStart() {
  engine::Time::SetTimeScale(1);
  if (Sound) Sound->volume = StoredData::SoundVolume();
  All_Player_Off();
  All_text_Buttons_Off();
  StoredData::SetPriceIndex(0);
  Conditions();
  if (engine::SceneObject* first = At(PlayerList, 0)) first->SetActive(true);
  StoredData::SetShownBus(0);
}

void PlayerSelection::OnUpdate() {
  if (Total_Currency) Total_Currency->text = "$" + std::to_string(StoredData::Coins());
  // The arrows follow the bus on show: none to the left of the first, none right of the last.
  int shown = -1;
  // Reads the bus on show from the scene, not from the store; the highest active index wins. With
  // five buses and bus 4 active, the left arrow works and the right one does not.
  for (int k = 0; k < static_cast<int>(PlayerList.size()); ++k) {
    if (PlayerList[k] && PlayerList[k]->activeSelf()) shown = k;
  }
  // With no bus active the arrows keep their last state.
  if (shown < 0) return;
  Interactable(leftarrow, shown > 0);
  Interactable(rightarrow, shown < static_cast<int>(PlayerList.size()) - 1);
}

void PlayerSelection::Conditions() { StoredData::ClampBusIndices(); }

// Must run before another bus is activated, since OnUpdate expects a single active one.
void PlayerSelection::All_Player_Off() {
  for (const auto& bus : PlayerList) Show(bus, false);
}

void PlayerSelection::All_text_Buttons_Off() {
  if (Player_Price_Text) Player_Price_Text->SetEnabled(false);
  Show(buy_Button, false);
  Show(LockButton, false);
}

void PlayerSelection::powerimgsoff() {
  for (const auto& panel : powerimg) Show(panel, false);
}

void PlayerSelection::Right_Pressed() { Step(1); }
void PlayerSelection::Left_Pressed() { Step(-1); }

void PlayerSelection::Step(int by) {
  All_Player_Off();
  All_text_Buttons_Off();
  powerimgsoff();
  StoredData::SetShownBus(StoredData::ShownBus() + by);
  StoredData::SetPriceIndex(StoredData::PriceIndex() + by);
  // The writes above can leave the range: a step right from bus 4 stores 5, a step left from bus 0
  // stores -1. This puts 4 or 0 back, so the same bus shows again.
  Conditions();
  const int bus = StoredData::ShownBus();
  if (engine::SceneObject* shown = At(PlayerList, bus)) shown->SetActive(true);
  if (engine::SceneObject* stats = At(powerimg, bus)) stats->SetActive(true);
  if (Player_Price_Text) Player_Price_Text->text = "$" + std::to_string(Price());
  ShowOwnership(Owned(bus));
}

// The next button is the reverse of the buy controls, so a bus that is not owned cannot be taken
// on to the modes.
void PlayerSelection::ShowOwnership(bool owned) {
  if (Player_Price_Text) Player_Price_Text->SetEnabled(!owned);
  Show(buy_Button, !owned);
  Show(LockButton, !owned);
  Show(NextButton, owned);
}

// PriceIndex never reads below 0, so only the upper end needs a check. A bus without an entry
// costs 0.
int PlayerSelection::Price() const {
  const int index = StoredData::PriceIndex();
  return index < static_cast<int>(Players_Price.size()) ? Players_Price[index] : 0;
}

// Takes no coins; it only opens the prompt. Coins equal to the price are enough: 300 against 300
// goes on, 299 shows the notice.
void PlayerSelection::onBuyButtonPressed() {
  const int coins = StoredData::Coins();
  const int price = Price();
  if (coins < price) {
    Show(NoEnoughMoney, true);
    // Called by name, so the string must match the method that hides the notice, here after half a
    // second.
    Invoke("No_Enough_Money", 0.5f);
    return;
  }
  engine::Log::Info("PlayerPriceonBuy" + std::to_string(price) + "TotalCurrencyonBuy" + std::to_string(coins));
  if (confirmText) {
    confirmText->text = "$" + std::to_string(price) + " of your $" + std::to_string(coins) + " coins.";
  }
  Show(Player_Selection_Panel, false);
  Show(Are_You_Sure, true);
}

void PlayerSelection::No_Enough_Money() { Show(NoEnoughMoney, false); }

// Relies on the coin check made before the prompt opened. With 500 coins and a price of 300, 200
// are stored.
void PlayerSelection::onYesButtonPressed() {
  const int bus = StoredData::ShownBus();
  StoredData::SetLastBought(bus);
  engine::Log::Info("Buyed value" + std::to_string(StoredData::LastBought()));
  StoredData::SetCoins(StoredData::Coins() - Price());
  if (Total_Currency) Total_Currency->text = std::to_string(StoredData::Coins());
  Show(Are_You_Sure, false);
  Show(Player_Selection_Panel, true);
  // Passes true outright because the bus is marked as owned only on the next line; asking Owned
  // here would still give the old answer.
  ShowOwnership(true);
  StoredData::SetBusOwned(bus);
}

void PlayerSelection::onNoButtonPressed() {
  Show(Are_You_Sure, false);
  Show(Player_Selection_Panel, true);
}

// Hands over the bus by its object's name, not its index, so renaming an object in PlayerList
// changes what is stored.
void PlayerSelection::OnNext() {
  if (Sound) Sound->SetEnabled(false);
  if (engine::SceneObject* bus = At(PlayerList, StoredData::ShownBus())) StoredData::SetPlayerVehicle(bus->name);
  engine::Scenes::Load("ModesLevelsSelection");
}

void PlayerSelection::OnBack() {
  // The flag is static, so it outlives this component when the scene is replaced.
  back = true;
  engine::Scenes::Load("MainMenu");
}

void PlayerSelection::Back() {
  if (Are_You_Sure && Are_You_Sure->activeSelf()) return onNoButtonPressed();
  OnBack();
}

void PlayerSelection::Describe(engine::TypeBuilder<PlayerSelection>& type) {
  type.Field("Sound", &PlayerSelection::Sound);
  type.Field("PlayerList", &PlayerSelection::PlayerList);
  type.Field("Players_Price", &PlayerSelection::Players_Price);
  type.Field("powerimg", &PlayerSelection::powerimg);
  type.Field("Total_Currency", &PlayerSelection::Total_Currency);
  type.Field("Player_Price_Text", &PlayerSelection::Player_Price_Text);
  type.Field("buy_Button", &PlayerSelection::buy_Button);
  type.Field("LockButton", &PlayerSelection::LockButton);
  type.Field("NextButton", &PlayerSelection::NextButton);
  type.Field("Player_Selection_Panel", &PlayerSelection::Player_Selection_Panel);
  type.Field("Are_You_Sure", &PlayerSelection::Are_You_Sure);
  type.Field("NoEnoughMoney", &PlayerSelection::NoEnoughMoney);
  type.Field("leftarrow", &PlayerSelection::leftarrow);
  type.Field("rightarrow", &PlayerSelection::rightarrow);
  type.Field("speed", &PlayerSelection::speed);
  type.Field("LoadingPanel", &PlayerSelection::LoadingPanel);
  type.Field("confirmText", &PlayerSelection::confirmText);
  type.Method("Right_Pressed", &PlayerSelection::Right_Pressed);
  type.Method("Left_Pressed", &PlayerSelection::Left_Pressed);
  type.Method("onBuyButtonPressed", &PlayerSelection::onBuyButtonPressed);
  type.Method("onYesButtonPressed", &PlayerSelection::onYesButtonPressed);
  type.Method("onNoButtonPressed", &PlayerSelection::onNoButtonPressed);
  type.Method("OnNext", &PlayerSelection::OnNext);
  type.Method("OnBack", &PlayerSelection::OnBack);
  type.Method("No_Enough_Money", &PlayerSelection::No_Enough_Money);
  type.Method("Back", &PlayerSelection::Back);
}
