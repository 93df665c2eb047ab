#pragma once

#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

// What a timed sequence may wait for. Scaled waits stand still while the time scale is 0.
struct WaitSeconds {
  float seconds = 0;
};
struct WaitRealSeconds {
  float seconds = 0;
};
struct NextFrame {};
struct WaitUntil {
  std::function<bool()> condition;
};

// A timed sequence: a coroutine owned by a component, resumed once per frame after the frame
// updates. `co_await WaitSeconds{3}` reads like the step it implements; `co_await Other()`
// runs another sequence to its end first.
class Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class WaitKind { None, Scaled, Unscaled, Frame, Condition, Child };

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;       // scaled or unscaled clock, seconds
    long long awaitedFrame = 0; // frame in which the wait began
    std::function<bool()> condition;
    Handle child;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(WaitRealSeconds w);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitUntil w);
    struct ChildAwaiter {
      Handle child;
      bool await_ready() const noexcept { return false; }
      bool await_suspend(Handle parent);
      void await_resume() const noexcept {}
    };
    ChildAwaiter await_transform(Sequence child);
  };

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }

  bool done() const { return !handle_ || handle_.done(); }
  // Runs the sequence on to its next wait if that wait is over. Returns true once finished.
  bool Advance();
  // Runs the sequence up to its first wait.
  void Begin();

 private:
  explicit Sequence(Handle handle) : handle_(handle) {}
  void Reset();
  Handle handle_;
};

}  // namespace engine
