#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "race/ProgressTracker.h"

class Statistics;

// The live ranking: one entry per racer, sorted every frame and written into the racers'
// statistics records every half second (in a drift race the position is a medal grade).
// Racers who crossed the finish line come first, in the order they crossed it, where the race
// ranks by progress; then the racers still on track, by how far they have come (by summed trap
// speeds in a speed-trap race, finishers among them); knocked-out racers come last, the last
// one out first. So a finishing or knock-out position never changes once taken.
class RankManager : public engine::Component {
 public:
  // One entry of the sort list, and the comparison it is sorted by.
  struct Ranker {
    engine::Ref<engine::SceneObject> racer;
    float raceCompletion = 0;
    float speedRecord = 0;
    // 1 for the first racer over the finish line, 2 for the next...; 0 while racing.
    int finishOrder = 0;
    // 1 for the first racer knocked out, 2 for the next...; 0 while in.
    int knockoutOrder = 0;

    // Negative, zero or positive as x sorts below, with or above y; NaN below every number.
    static int Compare(const Ranker& x, const Ranker& y);
  };

  static constexpr int kMaxRacers = 100;

  static engine::Ref<RankManager> instance;

  std::vector<Ranker> racerRanks = std::vector<Ranker>(kMaxRacers);
  std::vector<engine::Ref<ProgressTracker>> racerStats;
  int totalRacers = 0;
  int currentRacers = 0;

  void RefreshRacerCount();
  void SetCarRank();
  // Takes the racer's crossing of the finish line into the order of finishers and writes
  // every position at once; returns the racer's position.
  int RegisterFinish(Statistics& racer);
  // Sorts and writes every position now, instead of at the next half-second refresh.
  void Rerank();
  // The drift medal class of a points total: 1 gold, 2 silver, 3 bronze, 4 below bronze.
  static int DriftRank(float points, float gold, float silver, float bronze);

  static void Describe(engine::TypeBuilder<RankManager>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  Ranker* EntryOf(const engine::SceneObject& racer);
  void Sort();

  int finishers_ = 0;
  int knockouts_ = 0;
};
