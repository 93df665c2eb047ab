#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

// One recorded physics step of one vehicle: where it was, how it moved and what its driver
// asked of it. Replay and ghost both record and play these.
struct VehicleState {
  engine::Vec3 Position{0, 0, 0};
  engine::Quat Rotation{1, 0, 0, 0};
  engine::Vec3 Velocity{0, 0, 0};
  engine::Vec3 AngularVelocity{0, 0, 0};
  float Throttle = 0;
  float Brake = 0;
  float Handbrake = 0;
  float Steer = 0;

  VehicleState() = default;
  VehicleState(engine::Vec3 position, engine::Quat rotation, engine::Vec3 velocity, engine::Vec3 angularVelocity,
               float throttle, float brake, float handbrake, float steer)
      : Position(position), Rotation(rotation), Velocity(velocity), AngularVelocity(angularVelocity),
        Throttle(throttle), Brake(brake), Handbrake(handbrake), Steer(steer) {}
};

// A rotation as it is kept: x, y, z, w of the unit quaternion in 32767ths, its sign kept from
// the rotation before it (q and -q are the same turn), so that stored differences stay small.
struct PackedRotation {
  std::int16_t q[4];

  static PackedRotation Pack(const engine::Quat& rotation, const PackedRotation* previous);
  engine::Quat Unpack() const;
};

// A frame as it is kept: whole numbers in fixed steps, 36 bytes instead of 68. The steps are
// far below what the picture shows (half a millimetre, a few hundred-thousandths of a turn).
struct PackedFrame {
  std::int32_t position[3];         // millimetres
  std::int16_t rotation[4];         // x, y, z, w of the unit quaternion, times 32767
  std::int16_t velocity[3];         // centimetres per second
  std::int16_t angularVelocity[3];  // milliradians per second
  std::uint8_t throttle;            // 0..1 in 255ths
  std::uint8_t brake;
  std::uint8_t handbrake;
  std::int8_t steer;                // -1..1 in 127ths

  static constexpr float kPositionStep = 0.001f;
  static constexpr float kRotationStep = 1.0f / 32767.0f;
  static constexpr float kVelocityStep = 0.01f;
  static constexpr float kAngularVelocityStep = 0.001f;
  static constexpr float kPedalStep = 1.0f / 255.0f;
  static constexpr float kSteerStep = 1.0f / 127.0f;

  // `previous` keeps the quaternion's sign from flipping between neighbouring frames (q and -q
  // are the same turn), so that stored differences stay small.
  static PackedFrame Pack(const VehicleState& state, const PackedFrame* previous);
  VehicleState Unpack() const;
};
static_assert(sizeof(PackedFrame) == 36);

// The frames of one vehicle, oldest first, in blocks of a fixed size: a long race grows by a
// block at a time and never copies what it holds. Copies share their blocks; the one that
// appends to a shared block copies that block first.
class FrameTrack {
 public:
  static constexpr size_t kBlockFrames = 1024;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear();
  void push_back(const VehicleState& state);
  void PushPacked(const PackedFrame& frame);
  VehicleState operator[](size_t frame) const { return Packed(frame).Unpack(); }
  const PackedFrame& Packed(size_t frame) const { return (*blocks_[frame / kBlockFrames])[frame % kBlockFrames]; }
  // Bytes the frames take, blocks counted whole.
  size_t MemoryBytes() const { return blocks_.size() * sizeof(Block); }

 private:
  using Block = std::array<PackedFrame, kBlockFrames>;
  PackedFrame& Append();

  std::vector<std::shared_ptr<Block>> blocks_;
  size_t size_ = 0;
};
