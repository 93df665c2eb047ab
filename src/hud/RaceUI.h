#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The race HUD: the panel of each race state, the countdown and finish texts, the message
// line with its waiting list, the knocked-out and reward texts, the live-standings rows and
// the fade from black. The per-frame gauges and result tables come with the rest of the HUD.
class RaceUI : public engine::Component {
 public:
  struct RacerInfoUI {
    engine::Ref<engine::ui::Text> position;
    engine::Ref<engine::ui::Text> name;
    engine::Ref<engine::ui::Text> vehicleName;
    engine::Ref<engine::ui::Text> bestLapTime;
    engine::Ref<engine::ui::Text> totalTime;

    static void Describe(engine::TypeBuilder<RacerInfoUI>& type);
  };

  struct RacingUI {
    engine::Ref<engine::ui::Text> countdown;
    engine::Ref<engine::ui::Text> raceInfo;
    engine::Ref<engine::ui::Text> finishedText;
    std::vector<RacerInfoUI> inRaceStandings;
    engine::Color playerColor{0, 1, 0, 1};
    engine::Color normalColor{1, 1, 1, 1};

    static void Describe(engine::TypeBuilder<RacingUI>& type);
  };

  struct Rewards {
    engine::Ref<engine::ui::Text> rewardCurrency;
    engine::Ref<engine::ui::Text> rewardVehicle;
    engine::Ref<engine::ui::Text> rewardTrack;

    static void Describe(engine::TypeBuilder<Rewards>& type);
  };

  static engine::Ref<RaceUI> instance;

  engine::Ref<engine::SceneObject> startingGridPanel;
  engine::Ref<engine::SceneObject> racePanel;
  engine::Ref<engine::SceneObject> pausePanel;
  RacingUI racingUI;
  engine::Ref<engine::SceneObject> failRacePanel;
  engine::Ref<engine::ui::Text> failTitle;
  engine::Ref<engine::ui::Text> failReason;
  engine::Ref<engine::SceneObject> raceCompletePanel;
  Rewards rewardTexts;
  engine::Ref<engine::SceneObject> replayPanel;
  engine::Ref<engine::ui::Image> screenFade;
  float fadeSpeed = 0.5f;
  bool fadeOnStart = true;
  std::vector<std::string> raceInfos;

  void UpdateUIPanels();
  void RefreshInRaceStandings();
  void ShowRaceInfo(const std::string& info, float time, engine::Color c);
  engine::Sequence RaceInfo(std::string info, float time, engine::Color c);
  void SetCountDownText(const std::string& value);
  void SetFinishedText(const std::string& word);
  void DisableRacePanelChildren();
  void SetFailRace(const std::string& title, const std::string& reason);
  void SetRewardText(const std::string& currency, const std::string& vehicleUnlock, const std::string& trackUnlock);
  engine::Sequence ScreenFadeOut(float speed);
  // The starting grid's control: the race manager's countdown after `time` seconds, run here.
  void StartCountDown(float time);
  // Starts the fade from black by name, as the replay restart does.
  void StartScreenFadeOut(float speed);

  // The race's way to the HUD: writes the event and shows it when a HUD exists.
  static void PostRaceInfo(const std::string& info, float time, engine::Color c);
  static void PostCountDownText(const std::string& value);

  static void Describe(engine::TypeBuilder<RaceUI>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void CheckRaceInfoList();
};
