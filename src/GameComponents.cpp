/*
 * Fills the global component registry with the game's components and enums, tying each to a text
 * name. One function does this in a single straight pass: it fetches the registry, then mixes
 * calls that pair a component class with a string and calls that pair an enum with a table of
 * names and values. The registry is shared by the whole process, and the benchmarks run this
 * function before they create the engine that loads their scenes and templates.
 */
#include "GameComponents.h"

#include "ai/Brakezone.h"
#include "ai/OpponentControl.h"
#include "audio/SoundManager.h"
#include "cameras/CameraManager.h"
#include "cameras/CameraMove2.h"
#include "cameras/ChildCameraPosition.h"
#include "cameras/CinematicCamera.h"
#include "cameras/MenuCamera.h"
#include "cameras/MinimapFollowTarget.h"
#include "cameras/OrbitAroundCamera.h"
#include "cameras/PlayerCamera.h"
#include "hud/FirstRaceHint.h"
#include "hud/FramerateCounter.h"
#include "hud/RaceUI.h"
#include "hud/RacerName.h"
#include "hud/RacerPointer.h"
#include "hud/TextAlpha.h"
#include "hud/TypeWriterEffect.h"
#include "hud/WaypointArrow.h"
#include "input/InputManager.h"
#include "input/MobileControlManager.h"
#include "input/PlayerControl.h"
#include "input/UIButton.h"
#include "engine/core/Reflection.h"
#include "race/Checkpoint.h"
#include "race/PlayerData.h"
#include "race/ProgressTracker.h"
#include "race/RankManager.h"
#include "race/TimeTrialConfig.h"
#include "race/CheckpointContainer.h"
#include "race/PathCreator.h"
#include "race/RaceManager.h"
#include "race/SpawnpointContainer.h"
#include "race/TrackBounds.h"
#include "race/TrackBuilder.h"
#include "race/DataLoader.h"
#include "frontend/LoadingOverlay.h"
#include "frontend/LoadingScript.h"
#include "frontend/MainMenu_Tarmaro.h"
#include "frontend/ChosenBusShowcase.h"
#include "frontend/LevelSelection.h"
#include "frontend/ModesSelection.h"
#include "frontend/MyGameManager.h"
#include "frontend/PlayerSelection.h"
#include "frontend/ShiningItem.h"
#include "frontend/SpecsFiller.h"
#include "frontend/checkpointsouund.h"
#include "frontend/countaniend.h"
#include "frontend/loading.h"
#include "frontend/profilescript.h"
#include "frontend/soundplay.h"
#include "kit/KitEntrance.h"
#include "kit/MenuManager.h"
#include "race/Statistics.h"
#include "race/WaypointCircuit.h"
#include "replay/GhostVehicle.h"
#include "replay/ReplayManager.h"
#include "vehicles/DriftPointController.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/IKBoneViewer.h"
#include "vehicles/IKRacer.h"
#include "vehicles/Motorbike_Controller.h"
#include "vehicles/NitroController.h"
#include "effects/GraphicsQuality.h"
#include "effects/Reflection.h"
#include "effects/Skidmark.h"
#include "vehicles/SurfaceManager.h"
#include "vehicles/VehicleLook.h"
#include "vehicles/Wheels.h"

// Several benchmarks in one process call this, so the same names can reach the registry again and
// again. There is no first-call check in here: each call runs the whole list, and whatever is
// added must bear being registered twice under the same name and type. A new component needs its
// header above and an Add line below.
void RegisterGameComponents() {
  // Held by reference, since entries added to a copy would be lost when the function returns.
  engine::Registry& registry = engine::Registry::Global();

  // The texts repeat the enumerators' spelling by hand and are not tied to it. Renaming
  // RaceType::SpeedTrap in C++ leaves the text SpeedTrap as it was, while editing the string
  // changes the registered name even though the enumerator stays.
  registry.AddEnum<RaceManager::RaceType>("RaceType", {{"Circuit", RaceManager::RaceType::Circuit},
                                                       {"LapKnockout", RaceManager::RaceType::LapKnockout},
                                                       {"TimeTrial", RaceManager::RaceType::TimeTrial},
                                                       {"SpeedTrap", RaceManager::RaceType::SpeedTrap},
                                                       {"Checkpoints", RaceManager::RaceType::Checkpoints},
                                                       {"Elimination", RaceManager::RaceType::Elimination},
                                                       {"Drift", RaceManager::RaceType::Drift}});
  // The template argument is the nested type RaceManager::RaceState, but the key is the bare
  // RaceState, without the class. An enum of the same name in another class would need a different
  // key to be told apart.
  registry.AddEnum<RaceManager::RaceState>("RaceState", {{"StartingGrid", RaceManager::RaceState::StartingGrid},
                                                         {"Racing", RaceManager::RaceState::Racing},
                                                         {"Paused", RaceManager::RaceState::Paused},
                                                         {"Complete", RaceManager::RaceState::Complete},
                                                         {"KnockedOut", RaceManager::RaceState::KnockedOut},
                                                         {"Replay", RaceManager::RaceState::Replay}});
  // The text Randomized stands here and again in AISpawnType, for values of two separate types.
  // Each table is passed with its own enum type and key, so a text has to be distinct only within
  // its table.
  registry.AddEnum<RaceManager::PlayerSpawnPosition>(
      "PlayerSpawnPosition", {{"Randomized", RaceManager::PlayerSpawnPosition::Randomized},
                              {"Selected", RaceManager::PlayerSpawnPosition::Selected}});
  registry.AddEnum<RaceManager::TimerType>("TimerType", {{"CountUp", RaceManager::TimerType::CountUp},
                                                         {"CountDown", RaceManager::TimerType::CountDown}});
  registry.AddEnum<RaceManager::AISpawnType>("AISpawnType", {{"Randomized", RaceManager::AISpawnType::Randomized},
                                                             {"Order", RaceManager::AISpawnType::Order}});
  // The text Meduim follows the enumerator letter for letter. Changing the string alone would
  // change the registered name, so any text that uses the present spelling has to change along
  // with it.
  registry.AddEnum<OpponentControl::AiDifficulty>("AiDifficulty", {{"Custom", OpponentControl::AiDifficulty::Custom},
                                                                   {"Easy", OpponentControl::AiDifficulty::Easy},
                                                                   {"Meduim", OpponentControl::AiDifficulty::Meduim},
                                                                   {"Hard", OpponentControl::AiDifficulty::Hard}});
  // Each row names its value outright, so the order of the rows carries no meaning and can change
  // without altering what a text stands for. That holds for the other tables too. NONE is in
  // capitals in both the text and the enumerator.
  registry.AddEnum<ReplayManager::ReplayState>("ReplayState", {{"Recording", ReplayManager::ReplayState::Recording},
                                                              {"Playing", ReplayManager::ReplayState::Playing},
                                                              {"NONE", ReplayManager::ReplayState::NONE}});
  // Speedtrap has a small t here, while RaceType spells SpeedTrap with a capital. The two are
  // different strings for different enums, so a replacement across the whole file would alter one
  // of them.
  registry.AddEnum<Checkpoint::CheckpointType>("CheckpointType",
                                               {{"Speedtrap", Checkpoint::CheckpointType::Speedtrap},
                                                {"TimeCheckpoint", Checkpoint::CheckpointType::TimeCheckpoint}});

  // In the component entries the string equals the class name. The compiler checks the type but
  // not the string: a slip in the text still builds, and the component is then registered under
  // the wrong name.
  registry.Add<RaceManager>("RaceManager");
  registry.Add<Statistics>("Statistics");
  registry.Add<WaypointCircuit>("WaypointCircuit");
  registry.Add<Checkpoint>("Checkpoint");
  registry.Add<CheckpointContainer>("CheckpointContainer");
  registry.Add<SpawnpointContainer>("SpawnpointContainer");
  registry.Add<TrackBuilder>("TrackBuilder");
  registry.Add<PathCreator>("PathCreator");
  registry.Add<TrackBounds>("TrackBounds");
  registry.Add<DataLoader>("DataLoader");
  registry.Add<MyGameManager>("MyGameManager");
  registry.Add<LoadingScript>("LoadingScript");
  // The small letters and unusual spellings in this group are the real class names, and the
  // strings repeat them exactly. For example, loading is a separate class from LoadingScript and
  // LoadingOverlay, and checkpointsouund has its double u in the header name, the type and the
  // text alike.
  registry.Add<loading>("loading");
  registry.Add<countaniend>("countaniend");
  registry.Add<soundplay>("soundplay");
  registry.Add<checkpointsouund>("checkpointsouund");
  registry.Add<MainMenu_Tarmaro>("MainMenu_Tarmaro");
  registry.Add<ChosenBusShowcase>("ChosenBusShowcase");
  registry.Add<profilescript>("profilescript");
  registry.Add<ShiningItem>("ShiningItem");
  registry.Add<LoadingOverlay>("LoadingOverlay");
  registry.Add<PlayerSelection>("PlayerSelection");
  registry.Add<SpecsFiller>("SpecsFiller");
  registry.Add<ModesSelection>("ModesSelection");
  registry.Add<LevelSelection>("LevelSelection");
  // This key carries its class as a prefix, unlike the other enum keys, because the nested type is
  // called just State. A bare State would say nothing of its owner and would clash with the next
  // class that has an enum of that name.
  registry.AddEnum<MenuManager::State>("MenuManager.State", {{"Main", MenuManager::State::Main},
                                                            {"VehicleSelect", MenuManager::State::VehicleSelect},
                                                            {"TrackSelect", MenuManager::State::TrackSelect},
                                                            {"Customize", MenuManager::State::Customize},
                                                            {"Settings", MenuManager::State::Settings},
                                                            {"Loading", MenuManager::State::Loading}});
  registry.Add<MenuManager>("MenuManager");
  registry.Add<KitEntrance>("KitEntrance");
  registry.Add<OpponentControl>("OpponentControl");
  // AiState is entered after the component that declares it, while AiDifficulty of the same class
  // came long before. Both orders occur in this function, so a new enum need not be placed ahead
  // of its component.
  registry.AddEnum<OpponentControl::AiState>("AiState", {{"FollowingPath", OpponentControl::AiState::FollowingPath},
                                                         {"Overtaking", OpponentControl::AiState::Overtaking}});
  registry.Add<Brakezone>("Brakezone");
  // PlayMode and MusicStart both belong to SoundManager, whose own entry follows further down.
  // Taking that component out means taking out these two tables as well, since they name its
  // nested types. The text Order also occurs in AISpawnType, for an unrelated value.
  registry.AddEnum<SoundManager::PlayMode>("PlayMode", {{"Order", SoundManager::PlayMode::Order},
                                                        {"Random", SoundManager::PlayMode::Random}});
  registry.AddEnum<SoundManager::MusicStart>("MusicStart", {{"Immediate", SoundManager::MusicStart::Immediate},
                                                            {"BeforeCountdown", SoundManager::MusicStart::BeforeCountdown},
                                                            {"AfterCountdown", SoundManager::MusicStart::AfterCountdown}});
  registry.Add<ProgressTracker>("ProgressTracker");
  registry.Add<RankManager>("RankManager");
  registry.Add<TimeTrialConfig>("TimeTrialConfig");
  registry.Add<ReplayManager>("ReplayManager");
  registry.Add<GhostVehicle>("GhostVehicle");
  registry.Add<PlayerData>("PlayerData");
  registry.Add<SoundManager>("SoundManager");
  registry.Add<RaceUI>("RaceUI");
  registry.Add<TextAlpha>("TextAlpha");
  registry.Add<TypeWriterEffect>("TypeWriterEffect");
  registry.Add<FramerateCounter>("FramerateCounter");
  registry.Add<FirstRaceHint>("FirstRaceHint");
  registry.AddEnum<RacerName::DisplayMode>("DisplayMode", {{"OnlyRankAhead", RacerName::DisplayMode::OnlyRankAhead},
                                                           {"AlwaysDisplay", RacerName::DisplayMode::AlwaysDisplay}});
  registry.Add<RacerName>("RacerName");
  registry.Add<RacerPointer>("RacerPointer");
  registry.Add<WaypointArrow>("WaypointArrow");
  registry.Add<CameraManager>("CameraManager");
  // CameraMode is named without a class, unlike the other enums here, so it is declared outside
  // the camera components and is not tied to a single one of them by its type.
  registry.AddEnum<CameraMode>("CameraMode", {{"Chase", CameraMode::Chase},
                                              {"Fixed", CameraMode::Fixed},
                                              {"FirstPerson", CameraMode::FirstPerson}});
  registry.Add<ChildCameraPosition>("ChildCameraPosition");
  registry.Add<PlayerCamera>("PlayerCamera");
  registry.Add<CinematicCamera>("CinematicCamera");
  registry.Add<OrbitAroundCamera>("OrbitAroundCamera");
  registry.Add<MinimapFollowTarget>("MinimapFollowTarget");
  registry.Add<MenuCamera>("MenuCamera");
  registry.Add<CameraMove2>("CameraMove2");
  registry.AddEnum<PlayerControl::InputTypes>("InputTypes", {{"Desktop", PlayerControl::InputTypes::Desktop},
                                                            {"Mobile", PlayerControl::InputTypes::Mobile},
                                                            {"Automatic", PlayerControl::InputTypes::Automatic}});
  // PlayerControl has three enums, two of them with similar keys. Desktop, Mobile and Automatic
  // are rows of InputTypes, Keyboard and XboxController rows of InputController, so a text put
  // under the neighbouring key has no row there.
  registry.AddEnum<PlayerControl::InputController>(
      "InputController", {{"Keyboard", PlayerControl::InputController::Keyboard},
                          {"XboxController", PlayerControl::InputController::XboxController}});
  registry.AddEnum<PlayerControl::MobileSteerType>(
      "MobileSteerType", {{"TiltToSteer", PlayerControl::MobileSteerType::TiltToSteer},
                          {"TouchSteer", PlayerControl::MobileSteerType::TouchSteer}});
  registry.Add<PlayerControl>("PlayerControl");
  registry.Add<InputManager>("InputManager");
  // A further action needs a row here besides its enumerator. The table compiles without it, so
  // the compiler gives no hint when the row is forgotten and the new value simply has no text.
  registry.AddEnum<UIButton::ButtonAction>("ButtonAction", {{"Accelerate", UIButton::ButtonAction::Accelerate},
                                                            {"Brake", UIButton::ButtonAction::Brake},
                                                            {"Handbrake", UIButton::ButtonAction::Handbrake},
                                                            {"SteerLeft", UIButton::ButtonAction::SteerLeft},
                                                            {"SteerRight", UIButton::ButtonAction::SteerRight},
                                                            {"Nitro", UIButton::ButtonAction::Nitro},
                                                            {"SwitchCamera", UIButton::ButtonAction::SwitchCamera},
                                                            {"Respawn", UIButton::ButtonAction::Respawn},
                                                            {"Pause", UIButton::ButtonAction::Pause}});
  registry.Add<UIButton>("UIButton");
  registry.Add<MobileControlManager>("MobileControlManager");
  registry.Add<DriftPointController>("DriftPointController");
  // Only RWD and FWD have rows; a text such as AWD would have no value to map to.
  registry.AddEnum<Car_Controller::Propulsion>("Propulsion", {{"RWD", Car_Controller::Propulsion::RWD},
                                                              {"FWD", Car_Controller::Propulsion::FWD}});
  registry.AddEnum<Car_Controller::SpeedUnit>("SpeedUnit", {{"MPH", Car_Controller::SpeedUnit::MPH},
                                                            {"KPH", Car_Controller::SpeedUnit::KPH}});
  registry.AddEnum<Car_Controller::VehicleTyres>("VehicleTyres", {{"Race", Car_Controller::VehicleTyres::Race},
                                                                  {"Drift", Car_Controller::VehicleTyres::Drift}});
  registry.Add<Car_Controller>("Car_Controller");
  registry.Add<Motorbike_Controller>("Motorbike_Controller");
  registry.Add<IKRacer>("IKRacer");
  registry.Add<IKBoneViewer>("IKBoneViewer");
  registry.Add<NitroController>("NitroController");
  registry.AddEnum<SurfaceManager::SurfaceType>("SurfaceType", {{"OnRoad", SurfaceManager::SurfaceType::OnRoad},
                                                                {"OffRoad", SurfaceManager::SurfaceType::OffRoad}});
  registry.Add<SurfaceManager>("SurfaceManager");
  registry.Add<Wheels>("Wheels");
  registry.Add<VehicleLook>("VehicleLook");
  registry.Add<Skidmark>("Skidmark");
  // The bare name means the game's class at global scope, from effects/Reflection.h. The engine
  // has a header of the same file name in engine/core, so the folder in the include path is what
  // tells them apart. Medium has its usual spelling in this table, unlike the middle level of
  // AiDifficulty.
  registry.AddEnum<Reflection::ReflectionQuality>("ReflectionQuality", {{"Low", Reflection::ReflectionQuality::Low},
                                                                        {"Medium", Reflection::ReflectionQuality::Medium},
                                                                        {"High", Reflection::ReflectionQuality::High}});
  registry.Add<Reflection>("Reflection");
  registry.Add<GraphicsQuality>("GraphicsQuality");
}
