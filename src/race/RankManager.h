#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "race/ProgressTracker.h"

// The live ranking: the racers still in, sorted every frame by how far they have come (by
// summed trap speeds in a speed-trap race), with positions written into their statistics
// records every half second; in a drift race the position is a medal grade instead.
class RankManager : public engine::Component {
 public:
  // One entry of the sort list, and the comparison it is sorted by.
  struct Ranker {
    engine::Ref<engine::SceneObject> racer;
    float raceCompletion = 0;
    float speedRecord = 0;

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
  // The drift medal class of a points total: 1 gold, 2 silver, 3 bronze, 4 below bronze.
  static int DriftRank(float points, float gold, float silver, float bronze);

  static void Describe(engine::TypeBuilder<RankManager>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
};
