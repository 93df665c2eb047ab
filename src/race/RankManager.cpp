#include "race/RankManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "vehicles/DriftPointController.h"

engine::Ref<RankManager> RankManager::instance;

namespace {

int CompareFloats(float a, float b) {
  const bool aNan = std::isnan(a);
  const bool bNan = std::isnan(b);
  if (aNan || bNan) return aNan == bNan ? 0 : (aNan ? -1 : 1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int RankManager::Ranker::Compare(const Ranker& x, const Ranker& y) {
  const RaceManager* manager = RaceManager::instance.get();
  if (manager && manager->_raceType == RaceManager::RaceType::SpeedTrap) {
    return CompareFloats(x.speedRecord, y.speedRecord);
  }
  return CompareFloats(x.raceCompletion, y.raceCompletion);
}

void RankManager::OnCreate() { instance = this; }

void RankManager::OnDestroy() {
  if (instance == this) instance.reset();
}

void RankManager::OnStart() { InvokeRepeating("SetCarRank", 0.1f, 0.5f); }

void RankManager::RefreshRacerCount() {
  const std::vector<Statistics*> racers = scene().FindComponents<Statistics>();
  totalRacers = static_cast<int>(racers.size());
  for (Statistics* racer : racers) {
    ProgressTracker* tracker = racer->GetComponent<ProgressTracker>();
    if (!tracker) continue;
    auto found = std::find(racerStats.begin(), racerStats.end(), tracker);
    if (racer->knockedOut) {
      if (found != racerStats.end()) racerStats.erase(found);
    } else if (found == racerStats.end()) {
      racerStats.emplace_back(tracker);
    }
  }
  if (static_cast<int>(racerRanks.size()) > totalRacers) racerRanks.resize(static_cast<size_t>(totalRacers));
  currentRacers = static_cast<int>(racerStats.size());
}

void RankManager::OnUpdate() {
  for (int k = 0; k < currentRacers; ++k) {
    if (k >= static_cast<int>(racerStats.size()) || k >= static_cast<int>(racerRanks.size())) continue;
    ProgressTracker* tracker = racerStats[k].get();
    if (!tracker) continue;
    const Statistics* stats = tracker->GetComponent<Statistics>();
    Ranker& record = racerRanks[k];
    record.racer = &tracker->object();
    // A ten-thousandth per place keeps the racer already ahead in front while the two-decimal
    // completions are equal, so positions do not flicker.
    record.raceCompletion = tracker->raceCompletion - (stats ? static_cast<float>(stats->rank) / 10000.0f : 0.0f);
    record.speedRecord = stats ? stats->speedRecord : 0;
  }
  std::sort(racerRanks.begin(), racerRanks.end(),
            [](const Ranker& a, const Ranker& b) { return Ranker::Compare(a, b) < 0; });
  std::reverse(racerRanks.begin(), racerRanks.end());
}

void RankManager::SetCarRank() {
  const RaceManager* manager = RaceManager::instance.get();
  const bool drift = manager && manager->_raceType == RaceManager::RaceType::Drift;
  for (int k = 0; k < currentRacers && k < static_cast<int>(racerRanks.size()); ++k) {
    engine::SceneObject* racer = racerRanks[k].racer.get();
    if (!racer) continue;
    Statistics* stats = racer->GetComponent<Statistics>();
    // A knocked-out racer keeps the position it went out with.
    if (!stats || stats->knockedOut) continue;
    if (drift) {
      const DriftPointController* drifting = racer->GetComponent<DriftPointController>();
      const float points = drifting ? drifting->totalDriftPoints : 0.0f;
      stats->rank = DriftRank(points, manager->goldDriftPoints, manager->silverDriftPoints, manager->bronzeDriftPoints);
    } else {
      stats->rank = k + 1;
    }
  }
}

int RankManager::DriftRank(float points, float gold, float silver, float bronze) {
  if (points >= gold) return 1;
  if (points >= silver) return 2;
  if (points >= bronze) return 3;
  return 4;
}

void RankManager::Describe(engine::TypeBuilder<RankManager>& type) {
  type.Field("totalRacers", &RankManager::totalRacers);
  type.Field("currentRacers", &RankManager::currentRacers);
  type.Method("RefreshRacerCount", &RankManager::RefreshRacerCount);
  type.Method("SetCarRank", &RankManager::SetCarRank);
}
