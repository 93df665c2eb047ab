#include "engine/core/Sequence.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Clocks are summed frame by frame; the tolerance keeps a 1 s wait at 60 frames per second
// from slipping to the 61st frame through rounding.
constexpr double kClockTolerance = 1e-6;

bool WaitIsOver(Sequence::promise_type& p) {
  using Kind = Sequence::WaitKind;
  switch (p.wait) {
    case Kind::None: return true;
    case Kind::Frame: return Time::frameCount() > p.awaitedFrame;
    case Kind::Scaled:
      return Time::frameCount() > p.awaitedFrame && Time::timeAsDouble() + kClockTolerance >= p.resumeAt;
    case Kind::Unscaled:
      return Time::frameCount() > p.awaitedFrame &&
             Time::unscaledTimeAsDouble() + kClockTolerance >= p.resumeAt;
    case Kind::Condition: return !p.condition || p.condition();
    case Kind::Child: return false;
  }
  return true;
}

void Wake(Sequence::Handle h) {
  auto& p = h.promise();
  p.wait = Sequence::WaitKind::None;
  p.condition = nullptr;
  h.resume();
}

// Drives one coroutine (and the child it waits on) as far as the clocks allow.
bool Drive(Sequence::Handle h) {
  auto& p = h.promise();
  if (p.wait == Sequence::WaitKind::Child) {
    if (!Drive(p.child)) return false;
    p.child.destroy();
    p.child = {};
    Wake(h);
  } else if (WaitIsOver(p)) {
    Wake(h);
  }
  return h.done();
}

}  // namespace

void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A timed sequence stopped with an error: ") + e.what());
  } catch (...) {
    Log::Error("A timed sequence stopped with an unknown error");
  }
}

std::suspend_always Sequence::promise_type::await_transform(WaitSeconds w) {
  wait = WaitKind::Scaled;
  resumeAt = Time::timeAsDouble() + w.seconds;
  awaitedFrame = Time::frameCount();
  return {};
}

std::suspend_always Sequence::promise_type::await_transform(WaitRealSeconds w) {
  wait = WaitKind::Unscaled;
  resumeAt = Time::unscaledTimeAsDouble() + w.seconds;
  awaitedFrame = Time::frameCount();
  return {};
}

std::suspend_always Sequence::promise_type::await_transform(NextFrame) {
  wait = WaitKind::Frame;
  awaitedFrame = Time::frameCount();
  return {};
}

std::suspend_always Sequence::promise_type::await_transform(WaitUntil w) {
  wait = WaitKind::Condition;
  condition = std::move(w.condition);
  return {};
}

Sequence::promise_type::ChildAwaiter Sequence::promise_type::await_transform(Sequence child) {
  return ChildAwaiter{std::exchange(child.handle_, {})};
}

bool Sequence::promise_type::ChildAwaiter::await_suspend(Handle parent) {
  if (!child) return false;
  child.resume();  // a child runs at once up to its first wait
  if (child.done()) {
    child.destroy();
    return false;
  }
  auto& p = parent.promise();
  p.wait = WaitKind::Child;
  p.child = child;
  return true;
}

void Sequence::Begin() {
  if (handle_ && !handle_.done()) Wake(handle_);
}

bool Sequence::Advance() {
  if (done()) return true;
  return Drive(handle_);
}

void Sequence::Reset() {
  if (!handle_) return;
  // Children are owned by their parent's wait; free the whole chain.
  Handle h = handle_;
  while (h) {
    Handle child = h.promise().wait == WaitKind::Child ? h.promise().child : Handle{};
    h.destroy();
    h = child;
  }
  handle_ = {};
}

}  // namespace engine
