/*
 * Packs vehicle states into small whole-number frames and stores them in blocks that copies of a
 * track can share. push_back packs each state against the frame stored before it, so the
 * quaternion signs form an unbroken chain, and Append finds the slot, copying a shared block
 * before it is written. Reading unpacks a frame on demand.
 */
#include "replay/FrameTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rounds to the nearest step, then clamps before the cast, which would be undefined out of range.
// A velocity of 400 m/s is 40000 steps of 0.01 and is kept as 32767, or 327.67 m/s. The work is in
// double because float cannot hold the largest 32-bit value exactly.
template <class Whole>
Whole Quantise(float value, float step) {
  // NaN and values beyond the range saturate: a broken body must not break the recording.
  if (std::isnan(value)) return 0;
  const double scaled = std::nearbyint(static_cast<double>(value) / static_cast<double>(step));
  constexpr double low = static_cast<double>(std::numeric_limits<Whole>::min());
  constexpr double high = static_cast<double>(std::numeric_limits<Whole>::max());
  return static_cast<Whole>(std::clamp(scaled, low, high));
}

}  // namespace

PackedRotation PackedRotation::Pack(const engine::Quat& rotation, const PackedRotation* previous) {
  engine::Quat q = rotation;
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  q = length > 0 && std::isfinite(length) ? engine::Quat(q.w / length, q.x / length, q.y / length, q.z / length)
                                          : engine::Quat(1, 0, 0, 0);
  if (previous) {
    // The stored numbers stay unscaled here, as the sign of the dot product is all that counts.
    const float dot = q.x * previous->q[0] + q.y * previous->q[1] + q.z * previous->q[2] + q.w * previous->q[3];
    if (dot < 0) q = engine::Quat(-q.w, -q.x, -q.y, -q.z);
  }
  PackedRotation packed;
  packed.q[0] = Quantise<std::int16_t>(q.x, PackedFrame::kRotationStep);
  packed.q[1] = Quantise<std::int16_t>(q.y, PackedFrame::kRotationStep);
  packed.q[2] = Quantise<std::int16_t>(q.z, PackedFrame::kRotationStep);
  packed.q[3] = Quantise<std::int16_t>(q.w, PackedFrame::kRotationStep);
  return packed;
}

engine::Quat PackedRotation::Unpack() const {
  const engine::Quat r(static_cast<float>(q[3]), static_cast<float>(q[0]), static_cast<float>(q[1]),
                       static_cast<float>(q[2]));
  // Rounding leaves the length slightly off, so it is normalised again; that also cancels the
  // 32767 scale. Four zeros give the identity.
  const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  return length > 0 ? engine::Quat(r.w / length, r.x / length, r.y / length, r.z / length) : engine::Quat(1, 0, 0, 0);
}

PackedFrame PackedFrame::Pack(const VehicleState& state, const PackedFrame* previous) {
  PackedFrame f{};
  for (int k = 0; k < 3; ++k) {
    f.position[k] = Quantise<std::int32_t>(state.Position[k], kPositionStep);
    f.velocity[k] = Quantise<std::int16_t>(state.Velocity[k], kVelocityStep);
    f.angularVelocity[k] = Quantise<std::int16_t>(state.AngularVelocity[k], kAngularVelocityStep);
  }
  PackedRotation previousRotation;
  if (previous) std::copy(std::begin(previous->rotation), std::end(previous->rotation), previousRotation.q);
  const PackedRotation rotation = PackedRotation::Pack(state.Rotation, previous ? &previousRotation : nullptr);
  std::copy(std::begin(rotation.q), std::end(rotation.q), f.rotation);
  f.throttle = Quantise<std::uint8_t>(std::clamp(state.Throttle, 0.0f, 1.0f), kPedalStep);
  f.brake = Quantise<std::uint8_t>(std::clamp(state.Brake, 0.0f, 1.0f), kPedalStep);
  f.handbrake = Quantise<std::uint8_t>(std::clamp(state.Handbrake, 0.0f, 1.0f), kPedalStep);
  // The clamp keeps full left at -127, the mirror of 127; without it, larger inputs could reach
  // -128.
  f.steer = Quantise<std::int8_t>(std::clamp(state.Steer, -1.0f, 1.0f), kSteerStep);
  return f;
}

VehicleState PackedFrame::Unpack() const {
  VehicleState s;
  for (int k = 0; k < 3; ++k) {
    s.Position[k] = static_cast<float>(position[k]) * kPositionStep;
    s.Velocity[k] = static_cast<float>(velocity[k]) * kVelocityStep;
    s.AngularVelocity[k] = static_cast<float>(angularVelocity[k]) * kAngularVelocityStep;
  }
  PackedRotation packed;
  std::copy(std::begin(rotation), std::end(rotation), packed.q);
  s.Rotation = packed.Unpack();
  s.Throttle = static_cast<float>(throttle) * kPedalStep;
  s.Brake = static_cast<float>(brake) * kPedalStep;
  s.Handbrake = static_cast<float>(handbrake) * kPedalStep;
  s.Steer = static_cast<float>(steer) * kSteerStep;
  return s;
}

void FrameTrack::clear() {
  blocks_.clear();
  size_ = 0;
}

// Full blocks are not written again, so they stay shared. With 1500 frames in two copies, the
// first append duplicates the second block, and the first 1024 frames remain common to both.
PackedFrame& FrameTrack::Append() {
  const size_t slot = size_ % kBlockFrames;
  if (slot == 0) {
    blocks_.push_back(std::make_shared<Block>());
  } else if (blocks_.back().use_count() > 1) {
    blocks_.back() = std::make_shared<Block>(*blocks_.back());
  }
  ++size_;
  return (*blocks_.back())[slot];
}

void FrameTrack::push_back(const VehicleState& state) {
  const PackedFrame* previous = empty() ? nullptr : &Packed(size_ - 1);
  // Packed before Append, which may replace the block that `previous` points into.
  const PackedFrame frame = PackedFrame::Pack(state, previous);
  Append() = frame;
}

// Stores the frame as given, without matching its quaternion sign to the one before.
void FrameTrack::PushPacked(const PackedFrame& frame) { Append() = frame; }
