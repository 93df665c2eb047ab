#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class SceneObject;

// A short clip played on scaled game time: each track slides one UI element (its anchored
// position) and fades it (its text's and image's alpha) from key to key, and shows it only
// from its first key until its last; each event calls methods by name as the clip passes its
// moment. A countdown's digits, a title coming in. A paused game (time scale 0) holds the clip.
class Animation : public Component {
 public:
  struct Key {
    float time = 0;
    Vec2 position{0, 0};
    float alpha = 1;

    static void Describe(TypeBuilder<Key>& type);
  };

  struct Track {
    Ref<SceneObject> target;
    std::vector<Key> keys;  // in time order

    static void Describe(TypeBuilder<Track>& type);
  };

  struct Event {
    float time = 0;
    ui::UIEvent calls;

    static void Describe(TypeBuilder<Event>& type);
  };

  bool playOnEnable = true;
  std::vector<Track> tracks;
  std::vector<Event> events;  // in time order

  static void Describe(TypeBuilder<Animation>& type);

  // From the start: the pose at 0 and the events at 0 at once.
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  float time() const { return time_; }
  // The last key's or event's moment.
  float length() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  void Pose(float at) const;
  // Fires the events in (from, to], or [from, to] when `fromIncluded`; stops early when a call
  // switches this clip off.
  void Fire(float from, float to, bool fromIncluded);

  bool playing_ = false;
  double startClock_ = 0;  // the game clock when the clip started
  float time_ = 0;
};

}  // namespace engine
