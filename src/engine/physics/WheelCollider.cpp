#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr int kIterations = 10;
// Below this speed the tyre holds like static friction (no slip), so a parked vehicle
// neither creeps nor trembles; above it the curves' rising slope lets it slip.
constexpr float kStickSpeed = 1.0f;
constexpr float kTwoPi = 6.28318531f;

}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
  const float s = std::abs(slip);
  if (s <= extremumSlip) return extremumSlip > 0 ? extremumValue * s / extremumSlip : extremumValue;
  if (s >= asymptoteSlip) return asymptoteValue;
  return extremumValue + (asymptoteValue - extremumValue) * (s - extremumSlip) / (asymptoteSlip - extremumSlip);
}

namespace {

// The most grip the tyre gives at a slip: the peak until the extremum, then the curve.
float GripLimit(const WheelFrictionCurve& c, float slip) {
  const float s = std::abs(slip);
  return s <= c.extremumSlip ? c.extremumValue : c.Evaluate(s);
}

// Newtons of grip per m/s of slip on the rising part of the curve, per newton of load.
float RisingSlope(const WheelFrictionCurve& c) {
  return c.extremumSlip > 0 ? c.extremumValue / c.extremumSlip : 0.0f;
}

}  // namespace

void WheelCollider::Describe(TypeBuilder<WheelCollider>& type) {
  type.Field("center", &WheelCollider::center, {-kColliderLargest, kColliderLargest});
  type.Field("radius", &WheelCollider::radius, {0, 100});
  type.Field("suspensionDistance", &WheelCollider::suspensionDistance, {0, 100});
  type.Field("suspensionSpring", &WheelCollider::suspensionSpring);
  type.Field("mass", &WheelCollider::mass);
  type.Field("wheelDampingRate", &WheelCollider::wheelDampingRate);
  type.Field("rollingResistance", &WheelCollider::rollingResistance);
  type.Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance);
  type.Field("forwardFriction", &WheelCollider::forwardFriction);
  type.Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
  type.Field("motorTorque", &WheelCollider::motorTorque);
  type.Field("brakeTorque", &WheelCollider::brakeTorque);
  type.Field("steerAngle", &WheelCollider::steerAngle);
}

WheelCollider::~WheelCollider() {
  if (world_) world_->Unregister(*this);
  ForgetOrphan(this);
}

void WheelCollider::OnEnable() {
  extension_ = suspensionDistance;
  if (PhysicsWorld* world = PhysicsWorld::Of(scene())) world->Register(*this);
}

void WheelCollider::OnDisable() {
  if (world_) world_->Unregister(*this);
  grounded_ = false;
  hit_ = WheelHit{};
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) {
    hit = WheelHit{};
    return false;
  }
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  position = t.TransformPoint(center) - glm::normalize(t.up()) * extension_;
  rotation = t.rotation() * glm::angleAxis(glm::radians(steerAngle), math::kUp) * glm::angleAxis(spinAngle_, math::kRight);
}

float WheelCollider::rpm() const { return spin_ * 60.0f / kTwoPi; }

Rigidbody* WheelCollider::attachedRigidbody() const { return object().GetComponentInParent<Rigidbody>(); }

// ---------------------------------------------------------------------------------------
// The wheel step, run by the world after every component's physics step and before Bullet's.

namespace {

struct Contact {
  WheelCollider* wheel = nullptr;
  btVector3 point, normal, forward, side, arm;  // arm: from the centre of mass to where forces act
  btVector3 groundVelocity{0, 0, 0};
  btRigidBody* ground = nullptr;  // a moving ground that takes the reaction
  float load = 0;
  float inertia = 1;  // of the wheel's spin
  float forwardMass = 0, sideMass = 0;  // inverse effective masses of the body along the two directions
  float forwardImpulse = 0, sideImpulse = 0, brakeImpulse = 0;
  float freeSpin = 0;  // after motor and bearing, before brake and tyre
  // What the tyre solve takes from the wheel and the load, the same every iteration.
  float radius = 1, forwardStiffness = 0, sideStiffness = 0;
  float forwardGrip = 0, sideGrip = 0;      // step x load x stiffness: the grip limits before the curve
  float kf = 0, ks = 0;                     // newtons of grip per m/s of slip
  float kfStep = 0, ksStep = 0;             // and per step
  float rollingLoad = 0;                    // rolling resistance x load x radius
  float brakeTorque = 0;
  float spinningMass = 0;                   // radius^2 / inertia + forwardMass
};

// Shares the body's mass among its wheels so their loads balance it about its centre of
// mass: the least-squares split of Sum m = M, Sum m x = 0, Sum m z = 0.
void SprungMasses(const std::vector<btVector3>& local, float mass, std::vector<float>& out) {
  const size_t n = local.size();
  out.assign(n, n ? mass / static_cast<float>(n) : 0.0f);
  if (n < 2) return;
  double sx = 0, sz = 0, sxx = 0, szz = 0, sxz = 0;
  for (const btVector3& p : local) {
    sx += p.x();
    sz += p.z();
    sxx += p.x() * p.x();
    szz += p.z() * p.z();
    sxz += p.x() * p.z();
  }
  const double N = static_cast<double>(n);
  // Solve [[N, sx, sz], [sx, sxx, sxz], [sz, sxz, szz]] (a, b, c) = (M, 0, 0).
  const double det = N * (sxx * szz - sxz * sxz) - sx * (sx * szz - sxz * sz) + sz * (sx * sxz - sxx * sz);
  double a = mass / N, b = 0, c = 0;
  const double scale = std::max(1.0, sxx + szz);
  if (std::abs(det) > 1e-9 * scale * scale * N) {
    a = mass * (sxx * szz - sxz * sxz) / det;
    b = mass * -(sx * szz - sxz * sz) / det;
    c = mass * (sx * sxz - sxx * sz) / det;
  } else if (sxx * N - sx * sx > 1e-9 * scale * N) {
    // Wheels in a line across: balance along x only.
    const double d = N * sxx - sx * sx;
    a = mass * sxx / d;
    b = -mass * sx / d;
  } else if (szz * N - sz * sz > 1e-9 * scale * N) {
    const double d = N * szz - sz * sz;
    a = mass * szz / d;
    c = -mass * sz / d;
  }
  double total = 0;
  for (size_t k = 0; k < n; ++k) {
    out[k] = static_cast<float>(std::max(0.0, a + b * local[k].x() + c * local[k].z()));
    total += out[k];
  }
  if (total <= 0) {
    out.assign(n, mass / static_cast<float>(n));
    return;
  }
  for (float& m : out) m = static_cast<float>(m * mass / total);
}

float InverseMassAlong(const btRigidBody& body, const btVector3& arm, const btVector3& direction) {
  const btVector3 turn = arm.cross(direction);
  return body.getInvMass() + turn.dot(body.getInvInertiaTensorWorld() * turn);
}

// Spins the wheel down by its brake: an angular impulse of at most torque x step.
void Brake(float& spin, float& impulse, float torque, float inertia, float step) {
  const float limit = std::max(torque, 0.0f) * step;
  const float wanted = std::clamp(impulse - inertia * spin, -limit, limit);
  spin += (wanted - impulse) / inertia;
  impulse = wanted;
}

// The tyre solve's sweeps are the hottest loop of a race. They work on three-lane vectors (x, y,
// z and a spare lane) with the same operations in the same order as the scalar vector maths they
// stand for, lane by lane: a dot product is (x + y) + z, a cross product a x b is
// a.yzx * b.zxy - a.zxy * b.yzx, a matrix times a vector is the columns scaled and summed in
// order. Every lane rounds exactly as the scalar form would, so the result is the same to the bit.
using Lanes = float __attribute__((vector_size(16)));

Lanes ToLanes(const btVector3& v) { return Lanes{v.x(), v.y(), v.z(), 0.0f}; }
Lanes Yzx(Lanes a) { return __builtin_shufflevector(a, a, 1, 2, 0, 3); }
Lanes Zxy(Lanes a) { return __builtin_shufflevector(a, a, 2, 0, 1, 3); }
float Dot(Lanes a, Lanes b) {
  const Lanes p = a * b;
  return p[0] + p[1] + p[2];
}

// A friction curve as the sweeps read it: its two spans worked out once.
struct Curve {
  float extremumSlip, extremumValue, asymptoteSlip, asymptoteValue;
  float valueSpan, slipSpan;  // asymptote less extremum

  static Curve From(const WheelFrictionCurve& c) {
    return {c.extremumSlip,  c.extremumValue, c.asymptoteSlip, c.asymptoteValue,
            c.asymptoteValue - c.extremumValue, c.asymptoteSlip - c.extremumSlip};
  }
  // GripLimit's value, by the same arithmetic.
  float Grip(float slip) const {
    const float s = std::abs(slip);
    if (s <= extremumSlip) return extremumValue;
    if (s >= asymptoteSlip) return asymptoteValue;
    return extremumValue + valueSpan * (s - extremumSlip) / slipSpan;
  }
};

// One tyre in the sweeps: what stays the same through them, and the three impulses they refine.
struct TyreRow {
  Lanes arm, armYzx, armZxy, forward, side, ground;
  float freeSpin, radius, inertia;
  float heldSpin;  // inertia x free spin: the brake impulse that stops the wheel
  float rollingLoad, brakeTorque;
  bool forwardGives, sideGives;  // the curves rise: the tyre has some give
  float kfStep, ksStep;
  float forwardMass, sideMass, spinningMass;
  float forwardGrip, sideGrip;
  float mostPull;  // the most the tyre can ever pull on the wheel
  Curve forwardCurve, sideCurve;
  float forwardImpulse, sideImpulse, brakeImpulse;

  static TyreRow From(const Contact& c) {
    const WheelCollider& w = *c.wheel;
    TyreRow r;
    r.arm = ToLanes(c.arm);
    r.armYzx = Yzx(r.arm);
    r.armZxy = Zxy(r.arm);
    r.forward = ToLanes(c.forward);
    r.side = ToLanes(c.side);
    r.ground = ToLanes(c.groundVelocity);
    r.freeSpin = c.freeSpin;
    r.radius = c.radius;
    r.inertia = c.inertia;
    r.heldSpin = c.inertia * c.freeSpin;
    r.rollingLoad = c.rollingLoad;
    r.brakeTorque = c.brakeTorque;
    r.forwardGives = c.kf > 0;
    r.sideGives = c.ks > 0;
    r.kfStep = c.kfStep;
    r.ksStep = c.ksStep;
    r.forwardMass = c.forwardMass;
    r.sideMass = c.sideMass;
    r.spinningMass = c.spinningMass;
    r.forwardGrip = c.forwardGrip;
    r.sideGrip = c.sideGrip;
    r.mostPull = c.forwardGrip * GripLimit(w.forwardFriction, 0);
    r.forwardCurve = Curve::From(w.forwardFriction);
    r.sideCurve = Curve::From(w.sidewaysFriction);
    r.forwardImpulse = c.forwardImpulse;
    r.sideImpulse = c.sideImpulse;
    r.brakeImpulse = c.brakeImpulse;
    return r;
  }
};

// The body's velocity at the end of the step as the tyres push it, and what it takes from them:
// its inverse mass and the columns of its world inverse inertia.
struct BodyMotion {
  Lanes v, omega;
  float invMass;
  Lanes column0, column1, column2;

  static BodyMotion From(const btVector3& v, const btVector3& omega, const btRigidBody& body) {
    const btMatrix3x3& i = body.getInvInertiaTensorWorld();
    return {ToLanes(v),
            ToLanes(omega),
            body.getInvMass(),
            Lanes{i[0][0], i[1][0], i[2][0], 0.0f},
            Lanes{i[0][1], i[1][1], i[2][1], 0.0f},
            Lanes{i[0][2], i[1][2], i[2][2], 0.0f}};
  }
  void To(btVector3& linear, btVector3& angular) const {
    linear.setValue(v[0], v[1], v[2]);
    angular.setValue(omega[0], omega[1], omega[2]);
  }
};

// Ten sweeps over the tyres of one body, each finding its wheel's brake and its forward and side
// impulses given the others', and pushing the body by the change.
BodyMotion SolveTyres(std::vector<TyreRow>& rows, BodyMotion m, float step) {
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    for (TyreRow& r : rows) {
      const float radius = r.radius;
      // The contact's slip velocity: v + omega x arm, less the ground's.
      const Lanes slip = (m.v + (Yzx(m.omega) * r.armZxy - Zxy(m.omega) * r.armYzx)) - r.ground;
      const float along = Dot(slip, r.forward);
      const float across = Dot(slip, r.side);
      // The spin the impulses so far leave: free spin, plus brake, less the tyre's drag.
      const float spin = r.freeSpin + (r.brakeImpulse - r.forwardImpulse * radius) / r.inertia;
      const float speed = std::max({std::abs(along), std::abs(across), std::abs(spin * radius)});
      const float give = std::min(speed / kStickSpeed, 1.0f);
      // Near rest the rolling resistance holds the wheel like a light brake; once rolling it
      // fades out, so it never shows in a vehicle's speed.
      const float rollingHold = r.rollingLoad * (1 - give);
      const float brakeLimit = (r.brakeTorque + rollingHold) * step;
      // Compliance: the slip that one newton-second of grip leaves, from the curve's rising slope.
      const float gf = r.forwardGives ? give / r.kfStep : 0.0f;
      const float gs = r.sideGives ? give / r.ksStep : 0.0f;

      // First as if the brake held the wheel still: the tyre then pulls on the body alone.
      // The brake holds when it is stronger than the most the tyre can ever pull on the
      // wheel; the tyre then slides, and its pull along the wheel takes the grip from the side.
      float forward = r.forwardImpulse + (-along - gf * r.forwardImpulse) / (r.forwardMass + gf);
      float brake = std::clamp(forward, -r.mostPull, r.mostPull) * radius - r.heldSpin;
      if (!(std::abs(brake) <= brakeLimit)) {
        // The brake slips at its torque; the wheel turns and the tyre pulls on both.
        brake = std::clamp(brake, -brakeLimit, brakeLimit);
        const float turning = r.freeSpin + (brake - r.forwardImpulse * radius) / r.inertia;
        forward = r.forwardImpulse + ((turning * radius - along) - gf * r.forwardImpulse) / (r.spinningMass + gf);
      }
      float side = r.sideImpulse + (across - gs * r.sideImpulse) / (r.sideMass + gs);
      // Both grips share one friction ellipse: a locked or spinning wheel loses side grip.
      const float forwardLimit = r.forwardGrip * r.forwardCurve.Grip(spin * radius - along);
      const float sideLimit = r.sideGrip * r.sideCurve.Grip(across);
      if (forwardLimit <= 0) forward = 0;
      if (sideLimit <= 0) side = 0;
      const float fx = forwardLimit > 0 ? forward / forwardLimit : 0.0f;
      const float fy = sideLimit > 0 ? side / sideLimit : 0.0f;
      const float usage = fx * fx + fy * fy;
      if (usage > 1) {
        const float shrink = 1 / std::sqrt(usage);
        forward *= shrink;
        side *= shrink;
      }
      // The brake only ever holds the wheel against the tyre's final pull: up to its torque,
      // never past a standstill. Sized against the larger pull tried first, it would turn a
      // locked wheel backwards.
      brake = std::clamp(forward * radius - r.heldSpin, -brakeLimit, brakeLimit);

      // The body takes the change: through its inverse mass, and as arm x impulse through its
      // inverse inertia.
      const Lanes impulse = r.forward * (forward - r.forwardImpulse) - r.side * (side - r.sideImpulse);
      m.v += impulse * m.invMass;
      const Lanes turn = r.armYzx * Zxy(impulse) - r.armZxy * Yzx(impulse);
      m.omega += m.column0 * turn[0] + m.column1 * turn[1] + m.column2 * turn[2];
      r.forwardImpulse = forward;
      r.sideImpulse = side;
      r.brakeImpulse = brake;
    }
  }
  return m;
}

}  // namespace

namespace physics_detail {

// The wheel step's working lists, kept by the world from step to step so the step allocates
// nothing once they have grown to its largest body.
struct WheelScratch {
  std::vector<Vec3> mounts;
  std::vector<Quat> turns;  // the wheel objects' world rotations
  std::vector<btVector3> local;
  std::vector<float> sprung;
  std::vector<Contact> contacts;
  std::vector<RayQuery> queries;
  std::vector<TyreRow> rows;
};

}  // namespace physics_detail

void PhysicsWorld::Impl::GroupWheels() {
  const bool valid = wheelGroupsBuilt && wheelBodyRevision == bodyRevision &&
                     wheelHierarchy == Transform::hierarchyRevision() &&
                     std::all_of(wheelsInGroups.begin(), wheelsInGroups.end(), [](const WheelCollider* w) {
                       return IsLiveOnActiveObject(w) && w->enabled();
                     });
  if (valid) return;
  wheelGroups.clear();
  wheelsInGroups.clear();
  for (WheelCollider* wheel : wheels) {
    if (!IsLiveOnActiveObject(wheel) || !wheel->enabled()) continue;
    wheelsInGroups.push_back(wheel);
    BodyRecord* body = nullptr;
    for (SceneObject* o = &wheel->object(); o && !body; o = o->parent()) {
      for (const auto& c : o->components()) {
        auto* rigidbody = dynamic_cast<Rigidbody*>(c.get());
        if (rigidbody && rigidbody->record_ && rigidbody->record_->world == this && rigidbody->record_->inWorld) {
          body = rigidbody->record_;
          break;
        }
      }
    }
    auto it = std::find_if(wheelGroups.begin(), wheelGroups.end(), [body](const auto& g) { return g.first == body; });
    if (it == wheelGroups.end()) wheelGroups.push_back({body, {wheel}});
    else it->second.push_back(wheel);
  }
  // Those on no body last, then by body in registration order.
  std::stable_sort(wheelGroups.begin(), wheelGroups.end(), [](const auto& x, const auto& y) {
    return x.first && (!y.first || x.first->id < y.first->id);
  });
  wheelGroupsBuilt = true;
  wheelBodyRevision = bodyRevision;
  wheelHierarchy = Transform::hierarchyRevision();
}

void PhysicsWorld::Impl::RunWheels(float step) {
  if (wheels.empty()) return;
  // Wheels by body, both in registration order; the grouping holds until a body, a wheel or
  // the hierarchy changes.
  GroupWheels();
  if (!wheelScratch) wheelScratch = std::make_shared<WheelScratch>();
  WheelScratch& scratch = *wheelScratch;
  std::vector<Vec3>& mounts = scratch.mounts;
  std::vector<Quat>& turns = scratch.turns;
  std::vector<btVector3>& local = scratch.local;
  std::vector<float>& sprung = scratch.sprung;
  std::vector<Contact>& contacts = scratch.contacts;
  std::vector<RayQuery>& queries = scratch.queries;
  std::vector<TyreRow>& rows = scratch.rows;
  for (auto& [record, list] : wheelGroups) {
    if (!record) {
      for (WheelCollider* wheel : list) {
        wheel->grounded_ = false;
        wheel->hit_ = WheelHit{};
      }
      continue;
    }
    btRigidBody& body = *record->body;
    const Rigidbody& rb = *record->rigidbody;
    const bool moving = !record->kinematic;
    bool changed = false;
    for (WheelCollider* w : list) {
      changed |= w->motorTorque != w->lastMotor_ || w->brakeTorque != w->lastBrake_ || w->steerAngle != w->lastSteer_;
      w->lastMotor_ = w->motorTorque;
      w->lastBrake_ = w->brakeTorque;
      w->lastSteer_ = w->steerAngle;
    }
    if (moving && changed) body.activate(true);
    const bool simulate = moving && body.isActive();
    const btVector3 com = body.getCenterOfMassPosition();

    // Sprung masses from the mounts in the body's axes.
    mounts.clear();
    turns.clear();
    local.clear();
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    for (WheelCollider* w : list) {
      mounts.push_back(w->transform().TransformPoint(w->center));
      turns.push_back(w->transform().rotation());
      local.push_back((ToBt(mounts.back()) - com) * basis);
    }
    SprungMasses(local, std::max(rb.mass, 1e-3f), sprung);

    // 1. Suspension: one ray per wheel, spring and damper on the body. The rays lie close
    // together: what none of them can reach is set aside once for all of them.
    queries.clear();
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
    for (size_t k = 0; k < list.size(); ++k) {
      const WheelCollider& w = *list[k];
      const Vec3 up = glm::normalize(turns[k] * math::kUp);
      const float radius = std::max(w.radius, 1e-3f);
      const float travel = std::max(w.suspensionDistance, 0.0f);
      queries.push_back({mounts[k] + up * radius, -up, travel + 2 * radius, Physics::CollisionMask(w.object().layer), false, record});
      const RayQuery& q = queries.back();
      for (const btVector3& end : {ToBt(q.origin), ToBt(q.origin + q.direction * q.maxDistance)}) {
        low.setMin(end);
        high.setMax(end);
      }
    }
    // Wide enough that rounding in a ray's own bounds test never reaches past it.
    const float wide = 0.01f + 1e-5f * std::max({std::fabs(low.x()), std::fabs(low.y()), std::fabs(low.z()),
                                                 std::fabs(high.x()), std::fabs(high.y()), std::fabs(high.z())});
    const bool near = !list.empty() && NearObjects(low - btVector3(wide, wide, wide), high + btVector3(wide, wide, wide), wheelObjects);
    contacts.clear();
    for (size_t k = 0; k < list.size(); ++k) {
      WheelCollider& w = *list[k];
      w.sprungMass_ = sprung[k];
      const Quat turn = turns[k];
      const Vec3 up = glm::normalize(turn * math::kUp);
      const Vec3 mount = mounts[k];
      const float radius = std::max(w.radius, 1e-3f);
      const float travel = std::max(w.suspensionDistance, 0.0f);
      const float inertia = std::max(0.5f * std::max(w.mass, 1e-3f) * radius * radius, 1e-4f);
      const RayQuery& query = queries[k];
      RayHitRecord hit;
      if (!CastNearest(query, hit, near ? &wheelObjects : nullptr)) {
        w.grounded_ = false;
        w.hit_ = WheelHit{};
        w.extension_ = travel;
        // In the air the wheel spins free: motor, bearing damping, brake.
        w.spin_ += w.motorTorque * step / inertia;
        w.spin_ /= 1 + std::max(w.wheelDampingRate, 0.0f) * step / inertia;
        float brake = 0;
        Brake(w.spin_, brake, w.brakeTorque, inertia, step);
        w.forwardImpulse_ = w.sideImpulse_ = w.brakeImpulse_ = 0;
        continue;
      }
      const float below = hit.fraction * query.maxDistance - radius;  // mount to ground
      const float extension = below - radius;
      const float compression = travel - extension;
      Contact c;
      c.wheel = &w;
      c.inertia = inertia;
      c.point = ToBt(mount - up * below);
      c.normal = ToBt(hit.normal);
      if (c.normal.dot(ToBt(up)) < 0) c.normal = -c.normal;
      const btVector3 steered = ToBt(turn * glm::angleAxis(glm::radians(w.steerAngle), math::kUp) * math::kForward);
      c.forward = steered - c.normal * steered.dot(c.normal);
      if (c.forward.length2() < 1e-12f) c.forward = ToBt(turn * math::kForward);
      c.forward.normalize();
      c.side = c.normal.cross(c.forward).normalized();
      c.arm = c.point + ToBt(up) * w.forceAppPointDistance - com;
      if (BodyRecord* other = hit.collider->body; other && other->body && other != record) {
        btRigidBody& groundBody = *other->body;
        c.groundVelocity = groundBody.getVelocityInLocalPoint(c.point - groundBody.getCenterOfMassPosition());
        if (!other->kinematic) c.ground = &groundBody;
      }

      // Compression speed from the mount's speed across the ground plane.
      const btVector3 mountVelocity = body.getVelocityInLocalPoint(ToBt(mount) - com) - c.groundVelocity;
      const float facing = std::max(c.normal.dot(ToBt(up)), 0.2f);
      const float rate = -mountVelocity.dot(c.normal) / facing;
      // Stiffness and damping above what one explicit step of the carried mass can take
      // would ring; both are capped there.
      const float carried = std::max(w.sprungMass_, 1e-3f);
      const float spring = std::min(std::max(w.suspensionSpring.spring, 0.0f), carried / (step * step));
      const float damper = std::min(std::max(w.suspensionSpring.damper, 0.0f), carried / step);
      const float target = std::clamp(w.suspensionSpring.targetPosition, 0.0f, 1.0f) * travel;
      float force = spring * (std::min(compression, travel) - target) + damper * rate;
      if (compression > travel) {
        // Bottomed out: the bump stop stops the body going further and eases it back out.
        force += carried * std::max(rate, 0.0f) / step + carried * (compression - travel) * 0.2f / (step * step);
      }
      c.load = std::max(force, 0.0f);

      w.grounded_ = true;
      w.extension_ = std::clamp(extension, 0.0f, travel);
      w.hit_ = WheelHit{};
      w.hit_.collider = hit.collider->collider;
      w.hit_.point = FromBt(c.point);
      w.hit_.normal = FromBt(c.normal);
      w.hit_.forwardDir = FromBt(c.forward);
      w.hit_.sidewaysDir = FromBt(c.side);
      w.hit_.force = c.load;
      if (simulate) {
        body.applyForce(c.normal * c.load, c.arm);
        if (c.ground) {
          c.ground->applyForce(-c.normal * c.load, c.point - c.ground->getCenterOfMassPosition());
          c.ground->activate(true);
        }
      }
      c.forwardMass = InverseMassAlong(body, c.arm, c.forward);
      c.sideMass = InverseMassAlong(body, c.arm, c.side);
      contacts.push_back(c);
    }

    // 2. Tyres: every wheel's grip, solved together against the body's velocity at the
    // end of this step (with gravity and every force of the step in it).
    const btVector3 gravityStep =
        rb.useGravity && moving ? ToBt(gravity) * step : btVector3(0, 0, 0);
    btVector3 v = body.getLinearVelocity();
    btVector3 omega = body.getAngularVelocity();
    if (simulate) {
      v += body.getTotalForce() * body.getInvMass() * step + gravityStep;
      omega += body.getInvInertiaTensorWorld() * body.getTotalTorque() * step;
    }
    auto push = [&](const Contact& c, float forwardImpulse, float sideImpulse) {
      const btVector3 impulse = c.forward * forwardImpulse - c.side * sideImpulse;
      v += impulse * body.getInvMass();
      omega += body.getInvInertiaTensorWorld() * c.arm.cross(impulse);
    };
    for (Contact& c : contacts) {
      WheelCollider& w = *c.wheel;
      w.spin_ += w.motorTorque * step / c.inertia;
      w.spin_ /= 1 + std::max(w.wheelDampingRate, 0.0f) * step / c.inertia;
      c.freeSpin = w.spin_;
      if (!simulate) continue;
      c.radius = std::max(w.radius, 1e-3f);
      c.forwardStiffness = std::max(w.forwardFriction.stiffness, 0.0f);
      c.sideStiffness = std::max(w.sidewaysFriction.stiffness, 0.0f);
      c.forwardGrip = step * c.load * c.forwardStiffness;
      c.sideGrip = step * c.load * c.sideStiffness;
      c.kf = c.load * c.forwardStiffness * RisingSlope(w.forwardFriction);
      c.ks = c.load * c.sideStiffness * RisingSlope(w.sidewaysFriction);
      c.kfStep = c.kf * step;
      c.ksStep = c.ks * step;
      c.rollingLoad = std::max(w.rollingResistance, 0.0f) * c.load * c.radius;
      c.brakeTorque = std::max(w.brakeTorque, 0.0f);
      c.spinningMass = c.radius * c.radius / c.inertia + c.forwardMass;
      // Start from last step's impulses, within this step's limits.
      const float forwardLimit = c.forwardGrip * GripLimit(w.forwardFriction, w.hit_.forwardSlip);
      const float sideLimit = c.sideGrip * GripLimit(w.sidewaysFriction, w.hit_.sidewaysSlip);
      c.forwardImpulse = std::clamp(w.forwardImpulse_, -forwardLimit, forwardLimit);
      c.sideImpulse = std::clamp(w.sideImpulse_, -sideLimit, sideLimit);
      c.brakeImpulse = 0;
      push(c, c.forwardImpulse, c.sideImpulse);
    }
    if (simulate && !contacts.empty()) {
      rows.clear();
      for (const Contact& c : contacts) rows.push_back(TyreRow::From(c));
      SolveTyres(rows, BodyMotion::From(v, omega, body), step).To(v, omega);
      for (size_t k = 0; k < contacts.size(); ++k) {
        contacts[k].forwardImpulse = rows[k].forwardImpulse;
        contacts[k].sideImpulse = rows[k].sideImpulse;
        contacts[k].brakeImpulse = rows[k].brakeImpulse;
      }
    }
    for (Contact& c : contacts) {
      if (!simulate) continue;
      WheelCollider& w = *c.wheel;
      w.spin_ = c.freeSpin + (c.brakeImpulse - c.forwardImpulse * std::max(w.radius, 1e-3f)) / c.inertia;
    }
    for (Contact& c : contacts) {
      WheelCollider& w = *c.wheel;
      const float radius = std::max(w.radius, 1e-3f);
      if (!simulate) {
        // Asleep or kinematic: the wheel rolls with the ground and reports no slip.
        const btVector3 slipVelocity = body.getVelocityInLocalPoint(c.arm) - c.groundVelocity;
        w.spin_ = slipVelocity.dot(c.forward) / radius;
        w.hit_.forwardSlip = w.hit_.sidewaysSlip = 0;
        w.forwardImpulse_ = w.sideImpulse_ = w.brakeImpulse_ = 0;
        continue;
      }
      const btVector3 slipVelocity = v + omega.cross(c.arm) - c.groundVelocity;
      w.hit_.forwardSlip = w.spin_ * radius - slipVelocity.dot(c.forward);
      w.hit_.sidewaysSlip = slipVelocity.dot(c.side);
      w.forwardImpulse_ = c.forwardImpulse;
      w.sideImpulse_ = c.sideImpulse;
      w.brakeImpulse_ = c.brakeImpulse;
      const btVector3 force = (c.forward * c.forwardImpulse - c.side * c.sideImpulse) / step;
      body.applyForce(force, c.arm);
      if (c.ground) c.ground->applyForce(-force, c.point - c.ground->getCenterOfMassPosition());
    }
    for (WheelCollider* w : list) {
      w->spinAngle_ = std::fmod(w->spinAngle_ + w->spin_ * step, kTwoPi);
    }
  }
}

}  // namespace engine
