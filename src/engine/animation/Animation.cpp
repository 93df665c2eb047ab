/*
 * Plays a timed clip that moves, fades, shows and hides UI elements and fires events on the way.
 * Play starts the clock and applies time 0; OnUpdate then works out the clip time from the game
 * clock, poses the tracks and fires the events passed since the last frame. Posing comes before
 * firing, so an event's calls see the elements already in place for that moment. The clip ends at
 * the latest key or event and does not loop.
 */
#include "engine/animation/Animation.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// Lets a clock that falls a hair short, such as 1.9999995 for an event at 2, still reach it in
// that frame.
constexpr double kClockTolerance = 1e-6;

// Eases in and out, so a slide settles instead of stopping dead.
float Ease(float t) { return t * t * (3 - 2 * t); }

struct Posed {
  Vec2 position;
  float alpha;
};

// Needs at least one key, and keys in ascending time. Times outside the keys hold the nearest end.
// Between keys at 1 and 3, time 1.5 is a quarter of the way, which Ease turns into about 0.156.
Posed Between(const std::vector<Animation::Key>& keys, float at) {
  if (at <= keys.front().time) return {keys.front().position, keys.front().alpha};
  for (size_t k = 1; k < keys.size(); ++k) {
    const Animation::Key& a = keys[k - 1];
    const Animation::Key& b = keys[k];
    if (at > b.time) continue;
    const float span = b.time - a.time;
    const float t = span > 0 ? Ease((at - a.time) / span) : 1.0f;
    return {a.position + (b.position - a.position) * t, a.alpha + (b.alpha - a.alpha) * t};
  }
  return {keys.back().position, keys.back().alpha};
}

}  // namespace

void Animation::Key::Describe(TypeBuilder<Key>& type) {
  type.Field("time", &Key::time).Field("position", &Key::position).Field("alpha", &Key::alpha);
}

void Animation::Track::Describe(TypeBuilder<Track>& type) {
  type.Field("target", &Track::target).Field("keys", &Track::keys);
}

void Animation::Event::Describe(TypeBuilder<Event>& type) {
  type.Field("time", &Event::time).Field("calls", &Event::calls);
}

void Animation::Describe(TypeBuilder<Animation>& type) {
  type.Field("playOnEnable", &Animation::playOnEnable);
  type.Field("tracks", &Animation::tracks);
  type.Field("events", &Animation::events);
  type.Method("Play", &Animation::Play);
  type.Method("Stop", &Animation::Stop);
}

// Takes each track's last key as its latest, but looks through all events, which may stand in any
// order.
float Animation::length() const {
  float end = 0;
  for (const Track& track : tracks) {
    if (!track.keys.empty()) end = std::max(end, track.keys.back().time);
  }
  for (const Event& event : events) end = std::max(end, event.time);
  return end;
}

void Animation::OnEnable() {
  if (playOnEnable) Play();
}

// A disabled clip does not resume where it was; playOnEnable starts it from the beginning.
void Animation::OnDisable() { playing_ = false; }

void Animation::Play() {
  playing_ = true;
  startClock_ = Time::timeAsDouble();
  time_ = 0;
  Pose(0);
  Fire(0, 0, true);
}

// Leaves the elements as they were last posed.
void Animation::Stop() { playing_ = false; }

void Animation::OnUpdate() {
  if (!playing_) return;
  // Read off the game clock as a timed wait is, with the same tolerance, so an event and a wait
  // of the same length fall due in the same frame.
  const float from = time_;
  const double elapsed = Time::timeAsDouble() - startClock_ + kClockTolerance;
  // Capped at the length, so a long frame still lands exactly on the end and the last events fall
  // due.
  time_ = static_cast<float>(std::min(elapsed, static_cast<double>(length())));
  Pose(time_);
  Fire(from, time_, false);
  if (time_ >= length()) playing_ = false;
}

void Animation::Pose(float at) const {
  for (const Track& track : tracks) {
    if (!track.target || track.keys.empty()) continue;
    SceneObject& target = *track.target;
    // Shown from the first key until the last: past its last key an element has had its turn.
    const bool shown = at >= track.keys.front().time && at < track.keys.back().time;
    // Skips the call when the state already matches, so an element is switched only when it
    // appears or disappears.
    if (target.activeSelf() != shown) target.SetActive(shown);
    if (!shown) continue;
    const Posed pose = Between(track.keys, at);
    if (auto* rect = target.GetComponent<ui::RectTransform>()) rect->anchoredPosition = pose.position;
    if (auto* text = target.GetComponent<ui::Text>()) text->color.a = pose.alpha;
    if (auto* image = target.GetComponent<ui::Image>()) image->color.a = pose.alpha;
  }
}

// Later frames leave out `from` and include `to`, so an event at 2 fires in the frame that reaches
// 2 and not in the next. Play includes `from`, without which events at time 0 would be missed.
// Events due together fire in list order.
void Animation::Fire(float from, float to, bool fromIncluded) {
  for (const Event& event : events) {
    const bool due = fromIncluded ? event.time >= from && event.time <= to : event.time > from && event.time <= to;
    if (!due) continue;
    event.calls.Invoke();
    // A call may have stopped the clip or disabled this component; the remaining events are then
    // dropped.
    if (!playing_ || !isActiveAndEnabled()) return;
  }
}

}  // namespace engine
