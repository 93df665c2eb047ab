#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class Statistics;

// The edge of the world for racers: a racer that falls below the track or strays too far from
// the route is put back on the route at once (at its last passed node, facing the way of the
// race), instead of falling for ever or waiting out the overturn timer far from the road.
class TrackBounds : public engine::Component {
 public:
  float fallDepth = 4;         // metres below the lowest path node
  float boundsDistance = 40;   // metres from the nearest path node, across the ground

  static void Describe(engine::TypeBuilder<TrackBounds>& type);

  bool OutOfBounds(const Statistics& racer) const;

 protected:
  void OnUpdate() override;

 private:
  // Per racer, the node that last showed it on the route: where the next search starts.
  mutable std::unordered_map<const Statistics*, size_t> lastNear_;
  std::vector<Statistics*> racers_;
  unsigned long long racersAt_ = ~0ull;
  std::vector<Statistics*> active_;
};
