#include "hud/RaceUI.h"

#include <algorithm>

#include "engine/core/EventLog.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "race/RaceManager.h"
#include "race/RankManager.h"

engine::Ref<RaceUI> RaceUI::instance;

void RaceUI::RacerInfoUI::Describe(engine::TypeBuilder<RacerInfoUI>& type) {
  type.Field("position", &RacerInfoUI::position);
  type.Field("name", &RacerInfoUI::name);
  type.Field("vehicleName", &RacerInfoUI::vehicleName);
  type.Field("bestLapTime", &RacerInfoUI::bestLapTime);
  type.Field("totalTime", &RacerInfoUI::totalTime);
}

void RaceUI::RacingUI::Describe(engine::TypeBuilder<RacingUI>& type) {
  type.Field("countdown", &RacingUI::countdown);
  type.Field("raceInfo", &RacingUI::raceInfo);
  type.Field("finishedText", &RacingUI::finishedText);
  type.Field("inRaceStandings", &RacingUI::inRaceStandings);
  type.Field("playerColor", &RacingUI::playerColor);
  type.Field("normalColor", &RacingUI::normalColor);
}

void RaceUI::Rewards::Describe(engine::TypeBuilder<Rewards>& type) {
  type.Field("rewardCurrency", &Rewards::rewardCurrency);
  type.Field("rewardVehicle", &Rewards::rewardVehicle);
  type.Field("rewardTrack", &Rewards::rewardTrack);
}

void RaceUI::OnCreate() { instance = this; }

void RaceUI::OnStart() {
  if (fadeOnStart && screenFade) StartScreenFadeOut(fadeSpeed);
  UpdateUIPanels();
}

void RaceUI::OnDestroy() {
  if (instance == this) instance.reset();
}

void RaceUI::UpdateUIPanels() {
  const RaceManager* manager = RaceManager::instance.get();
  if (!manager) return;
  using State = RaceManager::RaceState;
  const std::pair<engine::Ref<engine::SceneObject>, State> panels[] = {
      {startingGridPanel, State::StartingGrid}, {racePanel, State::Racing},       {pausePanel, State::Paused},
      {failRacePanel, State::KnockedOut},       {raceCompletePanel, State::Complete}, {replayPanel, State::Replay}};
  for (const auto& [panel, state] : panels) {
    if (panel) panel->SetActive(manager->_raceState == state);
  }
}

void RaceUI::RefreshInRaceStandings() {
  const RankManager* ranks = RankManager::instance.get();
  if (!ranks || ranks->totalRacers < 2) return;
  const size_t shown = std::min(racingUI.inRaceStandings.size(), static_cast<size_t>(ranks->totalRacers));
  for (size_t k = 0; k < shown; ++k) {
    const RacerInfoUI& row = racingUI.inRaceStandings[k];
    if (row.position && row.position->object().parent()) row.position->object().parent()->SetActive(true);
  }
}

void RaceUI::ShowRaceInfo(const std::string& info, float time, engine::Color c) { StartSequence(RaceInfo(info, time, c)); }

engine::Sequence RaceUI::RaceInfo(std::string info, float time, engine::Color c) {
  engine::ui::Text* line = racingUI.raceInfo.get();
  if (!line) co_return;
  if (!line->text.empty()) {
    raceInfos.push_back(std::move(info));
    co_return;
  }
  line->text = info;
  float alpha = 1;
  line->color = engine::Color{c.r, c.g, c.b, alpha};
  co_await engine::WaitSeconds{time};
  while (alpha > 0) {
    co_await engine::NextFrame{};
    if (!racingUI.raceInfo) co_return;
    alpha -= 2 * engine::Time::deltaTime();
    racingUI.raceInfo->color.a = alpha;
  }
  racingUI.raceInfo->text.clear();
  CheckRaceInfoList();
}

void RaceUI::CheckRaceInfoList() {
  if (raceInfos.empty()) return;
  std::string newest = std::move(raceInfos.back());
  raceInfos.pop_back();
  StartSequence(RaceInfo(std::move(newest), 2, engine::Color::White()));
}

void RaceUI::SetCountDownText(const std::string& value) {
  if (racingUI.countdown) racingUI.countdown->text = value;
}

void RaceUI::SetFinishedText(const std::string& word) {
  if (racingUI.finishedText) racingUI.finishedText->text = word;
}

void RaceUI::DisableRacePanelChildren() {
  if (!racingUI.finishedText || !racePanel) return;
  engine::SceneObject* keep = &racingUI.finishedText->object();
  for (engine::SceneObject* child : racePanel->Descendants(true)) {
    // Hiding a parent of the finish word would hide the word with it.
    bool holdsFinishWord = false;
    for (const engine::SceneObject* up = keep; up; up = up->parent()) {
      if (up == child) holdsFinishWord = true;
    }
    if (!holdsFinishWord) child->SetActive(false);
  }
}

void RaceUI::SetFailRace(const std::string& title, const std::string& reason) {
  if (failTitle) failTitle->text = title;
  if (failReason) failReason->text = reason;
}

void RaceUI::SetRewardText(const std::string& currency, const std::string& vehicleUnlock,
                           const std::string& trackUnlock) {
  if (!currency.empty() && rewardTexts.rewardCurrency) rewardTexts.rewardCurrency->text = "You won : " + currency + " Cr";
  if (!vehicleUnlock.empty() && rewardTexts.rewardVehicle) {
    rewardTexts.rewardVehicle->text = "You Unlocked : " + vehicleUnlock;
  }
  if (!trackUnlock.empty() && rewardTexts.rewardTrack) rewardTexts.rewardTrack->text = "You Unlocked : " + trackUnlock;
}

engine::Sequence RaceUI::ScreenFadeOut(float speed) {
  if (!screenFade || screenFade->color.a > 0) co_return;
  float alpha = 1;
  screenFade->color.a = alpha;
  while (alpha > 0) {
    co_await engine::NextFrame{};
    if (!screenFade) co_return;
    alpha -= engine::Time::deltaTime() * speed;
    screenFade->color.a = alpha;
  }
}

void RaceUI::StartCountDown(float time) {
  if (RaceManager* manager = RaceManager::instance.get()) StartSequence(manager->Countdown(time));
}

void RaceUI::StartScreenFadeOut(float speed) { StartSequence(ScreenFadeOut(speed)); }

void RaceUI::PostRaceInfo(const std::string& info, float time, engine::Color c) {
  engine::EventLog::Emit("info", {{"text", info}});
  if (RaceUI* hud = instance.get()) hud->ShowRaceInfo(info, time, c);
}

void RaceUI::PostCountDownText(const std::string& value) {
  engine::EventLog::Emit("countdown", {{"text", value}});
  if (RaceUI* hud = instance.get()) hud->SetCountDownText(value);
}

void RaceUI::Describe(engine::TypeBuilder<RaceUI>& type) {
  type.Field("startingGridPanel", &RaceUI::startingGridPanel);
  type.Field("racePanel", &RaceUI::racePanel);
  type.Field("pausePanel", &RaceUI::pausePanel);
  type.Field("racingUI", &RaceUI::racingUI);
  type.Field("failRacePanel", &RaceUI::failRacePanel);
  type.Field("failTitle", &RaceUI::failTitle);
  type.Field("failReason", &RaceUI::failReason);
  type.Field("raceCompletePanel", &RaceUI::raceCompletePanel);
  type.Field("rewardTexts", &RaceUI::rewardTexts);
  type.Field("replayPanel", &RaceUI::replayPanel);
  type.Field("screenFade", &RaceUI::screenFade);
  type.Field("fadeSpeed", &RaceUI::fadeSpeed);
  type.Field("fadeOnStart", &RaceUI::fadeOnStart);
  type.Field("raceInfos", &RaceUI::raceInfos);
  type.Method("UpdateUIPanels", &RaceUI::UpdateUIPanels);
  type.Method("ScreenFadeOut", &RaceUI::StartScreenFadeOut);
  type.Method("StartCountDown", &RaceUI::StartCountDown);
}
