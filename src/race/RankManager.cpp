#include "race/RankManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "vehicles/DriftPointController.h"

engine::Ref<RankManager> RankManager::instance;

namespace {

using RaceType = RaceManager::RaceType;

int CompareFloats(float a, float b) {
  const bool aNan = std::isnan(a);
  const bool bNan = std::isnan(b);
  if (aNan || bNan) return aNan == bNan ? 0 : (aNan ? -1 : 1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Where a score decides, a finisher's score stays open to being beaten by those still on
// track; where progress decides, crossing the line fixes the position.
bool RanksByScore() {
  const RaceManager* manager = RaceManager::instance.get();
  return manager && manager->_raceType == RaceType::SpeedTrap;
}

// 0 finished (by progress), 1 on track, 2 knocked out, 3 an empty record.
int Group(const RankManager::Ranker& entry, bool byScore) {
  if (!entry.racer) return 3;
  if (entry.knockoutOrder > 0) return 2;
  if (entry.finishOrder > 0 && !byScore) return 0;
  return 1;
}

}  // namespace

int RankManager::Ranker::Compare(const Ranker& x, const Ranker& y) {
  if (RanksByScore()) return CompareFloats(x.speedRecord, y.speedRecord);
  return CompareFloats(x.raceCompletion, y.raceCompletion);
}

void RankManager::OnCreate() { instance = this; }

void RankManager::OnDestroy() {
  if (instance == this) instance.reset();
}

void RankManager::OnStart() { InvokeRepeating("SetCarRank", 0.1f, 0.5f); }

RankManager::Ranker* RankManager::EntryOf(const engine::SceneObject& racer) {
  for (Ranker& entry : racerRanks) {
    if (entry.racer.get() == &racer) return &entry;
  }
  return nullptr;
}

void RankManager::RefreshRacerCount() {
  const std::vector<Statistics*> racers = scene().FindComponents<Statistics>();
  totalRacers = static_cast<int>(racers.size());

  // Every racer holds exactly one entry, kept where it stands; newcomers join at the end.
  std::vector<Ranker> entries;
  entries.reserve(racers.size());
  for (const Ranker& entry : racerRanks) {
    const bool present = entry.racer && std::any_of(racers.begin(), racers.end(), [&](const Statistics* s) {
                           return &s->object() == entry.racer.get();
                         });
    const bool seen = std::any_of(entries.begin(), entries.end(), [&](const Ranker& e) { return e.racer == entry.racer; });
    if (present && !seen) entries.push_back(entry);
  }
  for (Statistics* racer : racers) {
    const bool listed = std::any_of(entries.begin(), entries.end(),
                                    [&](const Ranker& e) { return e.racer.get() == &racer->object(); });
    if (!listed) {
      Ranker entry;
      entry.racer = &racer->object();
      entries.push_back(entry);
    }
  }
  racerRanks = std::move(entries);

  bool wentOut = false;
  for (Statistics* racer : racers) {
    ProgressTracker* tracker = racer->GetComponent<ProgressTracker>();
    auto found = std::find(racerStats.begin(), racerStats.end(), tracker);
    if (racer->knockedOut) {
      if (found != racerStats.end()) racerStats.erase(found);
      Ranker* entry = EntryOf(racer->object());
      if (entry && entry->knockoutOrder == 0) {
        entry->knockoutOrder = ++knockouts_;
        wentOut = true;
      }
    } else if (tracker && found == racerStats.end()) {
      racerStats.emplace_back(tracker);
    }
  }
  currentRacers = static_cast<int>(racerStats.size());
  // The knocked-out racer's position is settled the moment it goes out.
  if (wentOut) Rerank();
}

void RankManager::OnUpdate() { Sort(); }

void RankManager::Sort() {
  for (Ranker& entry : racerRanks) {
    engine::SceneObject* racer = entry.racer.get();
    if (!racer) continue;
    const Statistics* stats = racer->GetComponent<Statistics>();
    if (!stats) continue;
    // A racer may be stopped without crossing the line (the replay takes every car over):
    // it joins the finishers as it is noticed.
    if (stats->finishedRace && entry.finishOrder == 0) entry.finishOrder = ++finishers_;
    if (stats->knockedOut && entry.knockoutOrder == 0) entry.knockoutOrder = ++knockouts_;
    entry.speedRecord = stats->speedRecord;
    if (stats->finishedRace || stats->knockedOut) continue;
    if (const ProgressTracker* tracker = racer->GetComponent<ProgressTracker>()) {
      // A ten-thousandth per place keeps the racer already ahead in front while the two-decimal
      // completions are equal, so positions do not flicker.
      entry.raceCompletion = tracker->raceCompletion - static_cast<float>(stats->rank) / 10000.0f;
    }
  }
  const bool byScore = RanksByScore();
  // Stable, so racers level on every key keep the order they already had.
  std::stable_sort(racerRanks.begin(), racerRanks.end(), [byScore](const Ranker& a, const Ranker& b) {
    const int groupA = Group(a, byScore);
    const int groupB = Group(b, byScore);
    if (groupA != groupB) return groupA < groupB;
    if (groupA == 0) return a.finishOrder < b.finishOrder;
    if (groupA == 2) return a.knockoutOrder > b.knockoutOrder;
    return Ranker::Compare(a, b) > 0;
  });
}

void RankManager::SetCarRank() {
  const RaceManager* manager = RaceManager::instance.get();
  const bool drift = manager && manager->_raceType == RaceType::Drift;
  for (size_t k = 0; k < racerRanks.size(); ++k) {
    engine::SceneObject* racer = racerRanks[k].racer.get();
    if (!racer) continue;
    Statistics* stats = racer->GetComponent<Statistics>();
    if (!stats) continue;
    if (drift) {
      // A knocked-out racer keeps the grade it went out with.
      if (stats->knockedOut) continue;
      const DriftPointController* drifting = racer->GetComponent<DriftPointController>();
      const float points = drifting ? drifting->totalDriftPoints : 0.0f;
      stats->rank = DriftRank(points, manager->goldDriftPoints, manager->silverDriftPoints, manager->bronzeDriftPoints);
    } else {
      stats->rank = static_cast<int>(k) + 1;
    }
  }
}

int RankManager::RegisterFinish(Statistics& racer) {
  Ranker* entry = EntryOf(racer.object());
  if (entry && entry->finishOrder == 0) entry->finishOrder = ++finishers_;
  Rerank();
  return racer.rank;
}

void RankManager::Rerank() {
  Sort();
  SetCarRank();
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
