#pragma once

namespace engine {

class Engine;

// Runs the engine without a window at a fixed frame time, so a run is exact and repeatable.
class HeadlessRunner {
 public:
  static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

  explicit HeadlessRunner(Engine& engine, float frameTime = kDefaultFrameTime)
      : engine_(engine), frameTime_(frameTime) {}

  float frameTime() const { return frameTime_; }
  void RunFrames(long long frames);
  // Runs whole frames until `seconds` of unscaled time have passed; returns the frames run.
  long long RunSeconds(double seconds);
  // Runs until the condition holds or `maxSeconds` pass; returns whether it held.
  template <class Condition>
  bool RunUntil(Condition condition, double maxSeconds) {
    const long long limit = FramesFor(maxSeconds);
    for (long long k = 0; k < limit; ++k) {
      if (condition()) return true;
      Step();
    }
    return condition();
  }

 private:
  long long FramesFor(double seconds) const;
  void Step();
  Engine& engine_;
  float frameTime_;
};

}  // namespace engine
