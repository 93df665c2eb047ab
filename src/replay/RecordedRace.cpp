/*
 * Turns the recording held by a race scene's ReplayManager into a ReplayFile, and puts such a file
 * back into a newly built race scene. On the way out racers, frame tracks and chassis poses are
 * pushed side by side, so one index means one racer in all three lists. On the way back
 * StorePreferences belongs before the scene is built; Play then matches the grid to the file by
 * that same index, hands over the results and starts the replay. Play finishes its checks before
 * its first change, so a refusal leaves the scene as it was.
 */
#include "replay/RecordedRace.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "frontend/MyGameManager.h"
#include "race/RaceManager.h"
#include "race/RankManager.h"
#include "race/Statistics.h"
#include "replay/ReplayManager.h"

std::string RecordedRace::ActiveLayout(const engine::Scene& scene) {
  const MyGameManager* outcome = scene.FindComponent<MyGameManager>();
  if (!outcome) return "";
  for (const engine::Ref<engine::SceneObject>& track : outcome->Vexa_Tracks) {
    // Null and inactive entries are passed over and the first active track decides. Its parent's
    // name identifies the layout, or its own name when it has no parent. Play compares this text
    // with the one in the file, so renaming these objects makes existing recordings refuse to
    // play.
    if (!track || !track->activeSelf()) continue;
    const engine::SceneObject* layout = track->parent();
    return layout ? layout->name : track->name;
  }
  return "";
}

std::optional<ReplayFile> RecordedRace::FromScene(engine::Scene& scene, const Race& race, std::string& error) {
  ReplayManager* replay = ReplayManager::instance.get();
  if (!replay) {
    error = "the race scene has no replay manager";
    return std::nullopt;
  }
  // A recording still running is ended before its frame count and lists are read.
  if (replay->replayState == ReplayManager::ReplayState::Recording) replay->StopRecording();
  if (replay->TotalFrames <= 0) {
    error = "the race was not recorded (a time trial races a ghost instead)";
    return std::nullopt;
  }
  ReplayFile file;
  file.scene = scene.name();
  file.layout = ActiveLayout(scene);
  file.raceType = race.raceType;
  file.laps = race.laps;
  file.opponents = race.opponents;
  file.difficulty = race.difficulty;
  file.playerVehicle = race.playerVehicle;
  file.seed = race.seed;
  for (const ReplayManager::Racer& record : replay->racers) {
    // A racer whose vehicle is gone, or has no Statistics, still gets an entry with default
    // values. Skipping it would shift the racers against the tracks and poses pushed below.
    ReplayFile::Racer racer;
    if (const engine::SceneObject* vehicle = record.racer.get()) {
      racer.player = vehicle->CompareTag("Player");
      if (const Statistics* stats = vehicle->GetComponent<Statistics>()) {
        racer.name = stats->racerDetails.racerName;
        racer.vehicle = stats->racerDetails.vehicleName;
        racer.rank = stats->rank;
        racer.lap = stats->lap;
        racer.finished = stats->finishedRace;
        racer.knockedOut = stats->knockedOut;
        racer.totalTime = stats->totalTimeCounter;
        racer.bestLap = stats->bestLapCounter;
        racer.bestLapTime = stats->bestLapTime;
      }
    }
    file.racers.push_back(racer);
    file.tracks.push_back(record.vehicleState);
    std::vector<PackedRotation> poses;
    // Poses are taken only when there is one for each frame; otherwise the racer gets an empty
    // list. Pack receives the pose packed just before, or null for the first.
    if (record.motorbikeChassisState.size() == record.vehicleState.size()) {
      for (const engine::Quat& pose : record.motorbikeChassisState) {
        poses.push_back(PackedRotation::Pack(pose, poses.empty() ? nullptr : &poses.back()));
      }
    }
    file.chassis.push_back(std::move(poses));
  }
  return file;
}

void RecordedRace::StorePreferences(const ReplayFile& file, engine::Prefs& prefs) {
  // The seed is not among the values stored here, so whoever sets up the scene has to supply it
  // separately.
  prefs.SetString("RaceType", file.raceType);
  prefs.SetString("PlayerVehicle", file.playerVehicle);
  prefs.SetInt("Laps", file.laps);
  prefs.SetInt("Opponents", file.opponents);
  // An empty difficulty leaves the stored preference as it was.
  if (!file.difficulty.empty()) prefs.SetString("AiDifficulty", file.difficulty);
  for (const ReplayFile::Racer& racer : file.racers) {
    if (racer.player) prefs.SetString("uname", racer.name);
  }
}

std::optional<std::string> RecordedRace::Play(engine::Scene& scene, const ReplayFile& file) {
  RaceManager* manager = RaceManager::instance.get();
  ReplayManager* replay = ReplayManager::instance.get();
  if (!manager || !replay) return "the scene '" + scene.name() + "' is no race scene with a replay manager";
  if (const std::string layout = ActiveLayout(scene); layout != file.layout) {
    return "it was recorded on the layout '" + file.layout + "', but this race drives '" + layout + "'";
  }
  const std::vector<Statistics*> racers = scene.FindComponents<Statistics>();
  // The counts are compared first because the loop indexes the file's racers by the scene's count.
  // Order matters as well: the same racers in another order are refused, since results and tracks
  // are handed out by position.
  bool same = racers.size() == file.racers.size() && file.frames() > 0;
  for (size_t k = 0; same && k < racers.size(); ++k) {
    same = racers[k]->racerDetails.vehicleName == file.racers[k].vehicle &&
           racers[k]->racerDetails.racerName == file.racers[k].name &&
           racers[k]->object().CompareTag("Player") == file.racers[k].player;
  }
  if (!same) return "its racers are not the ones this race scene puts on the grid (recorded with other level data?)";

  // No race is run: the countdown stops, and the results are the recorded ones.
  manager->StopAllSequences();
  manager->raceCompleted = true;
  for (size_t k = 0; k < racers.size(); ++k) {
    Statistics& stats = *racers[k];
    const ReplayFile::Racer& recorded = file.racers[k];
    stats.rank = recorded.rank;
    stats.lap = recorded.lap;
    stats.finishedRace = recorded.finished;
    stats.knockedOut = recorded.knockedOut;
    stats.totalTimeCounter = recorded.totalTime;
    // The file keeps the total only in seconds, so its text is made here, while the best lap's
    // text comes from the file.
    stats.totalRaceTime = RaceManager::FormatTime(recorded.totalTime);
    stats.bestLapCounter = recorded.bestLap;
    stats.bestLapTime = recorded.bestLapTime;
  }
  // The ranking keeps the recorded order: finishers by their position, knocked-out racers
  // behind them, the last one out first.
  if (RankManager* ranks = RankManager::instance.get()) {
    const int count = static_cast<int>(racers.size());
    for (RankManager::Ranker& entry : ranks->racerRanks) {
      for (size_t k = 0; k < racers.size(); ++k) {
        if (entry.racer.get() != &racers[k]->object()) continue;
        // A rank of 0 is lifted to 1. With 6 racers, one knocked out at rank 6 gets order 6 + 1 -
        // 6 = 1 and one at rank 4 gets 3, so a smaller number means an earlier exit. A racer who
        // was not knocked out takes the finish order even if the recording ended before the
        // finish.
        const int rank = std::max(file.racers[k].rank, 1);
        if (file.racers[k].knockedOut) entry.knockoutOrder = count + 1 - rank;
        else entry.finishOrder = rank;
      }
    }
    // Runs once, after the entries have received their recorded order.
    ranks->Rerank();
  }
  // The frames have to be handed over before ViewReplay starts showing them.
  replay->UseRecording(racers, file.tracks, file.chassis);
  replay->ViewReplay();
  return std::nullopt;
}
