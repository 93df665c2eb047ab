#pragma once

namespace engine {

// The engine's clocks. The runner advances them once per frame; during a physics step
// deltaTime() reads the step length, as game code expects.
class Time {
 public:
  static constexpr float kPhysicsStep = 0.02f;
  // A slow frame runs at most this much scaled time, so a hitch never triggers a burst of
  // physics steps that makes the next frame slower still.
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  static float deltaTime();
  static float unscaledDeltaTime() { return unscaledDelta_; }
  static float fixedDeltaTime() { return kPhysicsStep; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  static float time() { return static_cast<float>(time_); }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static double timeAsDouble() { return time_; }
  static double unscaledTimeAsDouble() { return unscaledTime_; }
  static float fixedTime() { return static_cast<float>(fixedTime_); }
  static long long frameCount() { return frameCount_; }
  static bool inPhysicsStep() { return inPhysicsStep_; }

  // Runner side.
  static void Reset();
  static void BeginFrame(float unscaledDelta);
  static void BeginPhysicsStep();
  static void EndPhysicsStep();
  // How many physics steps fall due this frame, consuming them from the accumulator.
  static int TakeDuePhysicsSteps();

 private:
  static inline float delta_ = 0;
  static inline float unscaledDelta_ = 0;
  static inline float timeScale_ = 1;
  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline double fixedTime_ = 0;
  static inline double accumulator_ = 0;
  static inline long long frameCount_ = 0;
  static inline bool inPhysicsStep_ = false;
};

}  // namespace engine
