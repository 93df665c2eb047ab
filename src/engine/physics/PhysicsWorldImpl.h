#pragma once

// The Bullet side of the physics world. Only the physics facility's .cpp files include this.

#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshTreeStore.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

class btTriangleIndexVertexArray;

namespace engine {

class WheelCollider;
class Scene;

namespace physics_detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct BodyRecord;
struct ColliderRecord;

enum class Motion { Static, Kinematic, Dynamic };

// What the broadphase filter and the queries know of a Bullet object.
struct ObjectInfo {
  BodyRecord* body = nullptr;          // the body this object is, or follows
  ColliderRecord* collider = nullptr;  // set when the object holds exactly this collider
  Motion motion = Motion::Static;
  bool trigger = false;
  unsigned layers = 0;    // layer bits of its colliders
  unsigned collides = 0;  // the layers those collide with
};

// The snapshot of a collider's fields its shape was built from.
struct ShapeKey {
  ColliderShape shape;
  Vec3 scale{1, 1, 1};
  size_t vertexCount = 0;
  size_t triangleCount = 0;
  bool operator==(const ShapeKey& other) const;
};

// A static mesh's triangles bucketed by columns across its x and z: a short ray, such as a
// wheel's, finds the few it can touch without walking the mesh's tree.
struct MeshGrid {
  btVector3 low{0, 0, 0};  // corner of cell (0, 0), the mesh's own space
  float cell = 1;
  int columns = 0, rows = 0;        // cells along x and z
  std::vector<int> starts;          // cell c's triangles: triangles[starts[c] .. starts[c + 1])
  std::vector<int> triangles;       // triangle numbers
  std::vector<float> heights;       // cell c's lowest and highest y: heights[2c], heights[2c + 1]
  // Each triangle's bounds, taken wide enough for every hit Bullet's triangle test reports
  // (it takes points a little outside the edges): low x, y, z, then high x, y, z.
  std::vector<float> bounds;

  // The mesh's world pose the last ray met it at, and that pose's inverse: static scenery
  // seldom moves, so most rays reuse it.
  btTransform seenPose = btTransform::getIdentity(), seenInverse = btTransform::getIdentity();
  bool seen = false;

  void Build(const std::vector<btVector3>& vertices, const std::vector<int>& indices);
  // The inverse of `pose`, from the one last seen when that was the very same pose.
  const btTransform& InverseOf(const btTransform& pose);
  // The cells under the box [from, to] (in x and z), or false when it covers more than `most`.
  bool Cells(const btVector3& from, const btVector3& to, int most, int& x0, int& z0, int& x1, int& z1) const;
};

struct ColliderRecord {
  PhysicsWorld::Impl* world = nullptr;
  Collider* collider = nullptr;
  unsigned long long id = 0;
  ShapeKey key;
  bool keyBuilt = false;
  std::unique_ptr<StoredMeshTree> meshTree;  // a static mesh's collision tree, when read or kept
  std::unique_ptr<btCollisionShape> shape;   // null when the data make no shape
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::vector<btVector3> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<MeshGrid> meshGrid;  // for a non-convex mesh
  std::vector<float> heightData;
  btTransform offset = btTransform::getIdentity();  // the shape in the object's frame
  float volume = 0;
  int layer = 0;
  bool trigger = false;
  bool attached = false;
  bool builtOnBody = false;
  bool builtOnKinematic = false;
  // The object and its ancestors when the owning body was last looked up.
  std::vector<const SceneObject*> chain;
  BodyRecord* body = nullptr;  // the body it belongs to
  // Its own Bullet object: static scenery, or a trigger (which follows its body).
  std::unique_ptr<btCollisionObject> object;
  ObjectInfo info;
  Vec3 syncedPosition{0, 0, 0};
  Quat syncedRotation{1, 0, 0, 0};
  // Its own object's shape bounds where it stands, without Bullet's contact margin: what a
  // ray must reach to hit it. Valid for `placedShape` only.
  btVector3 placedLow{0, 0, 0}, placedHigh{0, 0, 0};
  const btCollisionShape* placedShape = nullptr;
};

struct WheelRecord;

struct BodyRecord {
  PhysicsWorld::Impl* world = nullptr;
  Rigidbody* rigidbody = nullptr;
  unsigned long long id = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> placeholder;
  std::vector<ColliderRecord*> children;  // compound children in order; nullptr = placeholder
  std::vector<ColliderRecord*> triggers;
  ObjectInfo info;
  bool inWorld = false;
  bool dirty = true;
  bool kinematic = false;
  bool keepAwake = false;
  int depth = 0;  // ancestors of its object
  Vec3 com{0, 0, 0};  // centre of mass in the object's axes, metres from its origin
  // Child poses in the object's frame, as the compound was built.
  std::vector<std::pair<Vec3, Quat>> childPoses;
  Vec3 syncedPosition{0, 0, 0};
  Quat syncedRotation{1, 0, 0, 0};
  std::optional<Vec3> movePosition;
  std::optional<Quat> moveRotation;
  bool moved = false;  // a kinematic move target was taken this step
  Vec3 preStepVelocity{0, 0, 0};
  float builtMass = -1;
  bool builtGravity = true;
  RigidbodyConstraints builtConstraints = RigidbodyConstraints::None;

  // The Bullet body's transform for an object pose.
  btTransform BulletPose(const Vec3& position, const Quat& rotation) const;
};

// A pair of colliders touching after a step, ordered by record id.
using PairKey = std::pair<unsigned long long, unsigned long long>;

struct PairState {
  Ref<Collider> a;
  Ref<Collider> b;
  bool trigger = false;
  Vec3 velocityA{0, 0, 0};
  Vec3 velocityB{0, 0, 0};
  std::vector<ContactPoint> contacts;  // as seen from a
};

enum class ContactPhase { Enter, Stay, Exit };

struct ContactEvent {
  ContactPhase phase = ContactPhase::Enter;
  PairState pair;
};

struct WheelScratch;

struct RayHitRecord {
  float fraction = 0;
  ColliderRecord* collider = nullptr;
  Vec3 normal{0, 0, 0};
};

struct RayQuery {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  float maxDistance = 0;
  unsigned layerMask = Physics::kAllLayers;
  bool hitTriggers = false;
  const BodyRecord* ignoreBody = nullptr;
};

// Components whose world went while they lived on: the world of the scene they are in
// next takes them in.
void AddOrphan(Component* component);
void ForgetOrphan(Component* component);

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  Impl(PhysicsWorld& owner, Scene& scene);
  ~Impl();

  PhysicsWorld& owner;
  Scene& scene;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;

  std::vector<std::unique_ptr<physics_detail::ColliderRecord>> colliders;  // registration order
  std::vector<std::unique_ptr<physics_detail::BodyRecord>> bodies;
  std::vector<WheelCollider*> wheels;
  // Wheels by body (nullptr: on none), as last grouped.
  std::vector<std::pair<physics_detail::BodyRecord*, std::vector<WheelCollider*>>> wheelGroups;
  std::vector<WheelCollider*> wheelsInGroups;
  std::vector<btCollisionObject*> wheelObjects;  // near one body's wheels, this step
  std::shared_ptr<physics_detail::WheelScratch> wheelScratch;  // made by the first wheel step
  bool wheelGroupsBuilt = false;
  // Advanced whenever a body or a wheel comes or goes, or a body enters or leaves Bullet's world.
  unsigned long long bodyRevision = 0;
  unsigned long long wheelBodyRevision = 0;
  unsigned long long wheelHierarchy = 0;
  unsigned long long nextId = 1;
  unsigned long long layerRevision = 0;
  bool bodiesChanged = true;
  bool collidersChanged = true;  // one was added or removed since the last full sync
  // Transform revisions as of the last sync: what has a newer one moved since.
  unsigned long long syncedRevision = 0;
  unsigned long long syncedHierarchy = 0;
  // Every transform whose move the world must follow: the objects of its colliders and bodies
  // and all their ancestors. Made again at a full sync after registrations or reparenting.
  std::vector<const Transform*> watched;
  bool watchedStale = true;
  unsigned long long watchedHierarchy = 0;
  bool writeOrderDirty = true;
  std::vector<physics_detail::BodyRecord*> writeOrder;
  Vec3 gravity{0, -9.81f, 0};

  // Bumped whenever an object enters or leaves Bullet's world.
  unsigned long long objectRevision = 0;
  // The world's objects in its order, for rays: all of them, and those a ray that skips
  // triggers may hit; made again when the objects change.
  std::vector<btCollisionObject*> rayObjects, solidRayObjects;
  unsigned long long rayObjectRevision = ~0ull;

  std::map<physics_detail::PairKey, physics_detail::PairState> pairs;
  std::vector<physics_detail::ContactEvent> events;
  std::vector<physics_detail::ContactEvent> pendingExits;

  // Everything: registrations, shapes, layers, bodies and poses (every step does this).
  void Sync(bool forStep);
  // Before a query: what moved since the last sync (and all of it after a registration or
  // reparenting); other field changes of colliders and bodies wait for the next step.
  void SyncMoved();
  void Step(float step);
  void Deliver();

  physics_detail::ColliderRecord* Add(Collider& collider);
  void Remove(physics_detail::ColliderRecord* record);
  physics_detail::BodyRecord* Add(Rigidbody& body);
  void Remove(physics_detail::BodyRecord* record);

  // Every accepted hit along the ray, nearest first.
  std::vector<physics_detail::RayHitRecord> CastRay(const physics_detail::RayQuery& query, bool all);
  // The nearest accepted hit, if any; allocates nothing. `near`, when given, lists (in the
  // world's order) the objects whose broadphase bounds meet a box holding the ray, such as
  // NearObjects gives; the others cannot be hit.
  bool CastNearest(const physics_detail::RayQuery& query, physics_detail::RayHitRecord& nearest,
                   const std::vector<btCollisionObject*>* near = nullptr);
  // The objects a ray that skips triggers may hit within the box [low, high], in the world's
  // order, into `out`; false (and `out` untouched) when the world is too large to walk so.
  bool NearObjects(const btVector3& low, const btVector3& high, std::vector<btCollisionObject*>& out);
  RaycastHit ToHit(const physics_detail::RayQuery& query, const physics_detail::RayHitRecord& hit) const;
  const std::vector<btCollisionObject*>& RayObjects(bool hitTriggers);

  // The collider behind a Bullet object and a compound child index.
  static physics_detail::ColliderRecord* ColliderOf(const btCollisionObject* object, int childIndex);
  void ApplyBodySettings(physics_detail::BodyRecord& body);

 private:
  physics_detail::BodyRecord* FindBody(Collider& collider);
  void CheckCollider(physics_detail::ColliderRecord& record);
  void BuildShape(physics_detail::ColliderRecord& record);
  void Detach(physics_detail::ColliderRecord& record);
  void Attach(physics_detail::ColliderRecord& record, physics_detail::BodyRecord* body);
  void RebuildBody(physics_detail::BodyRecord& body);
  // Takes the body out of the world and drops its compound; the next sync rebuilds it.
  void Dismantle(physics_detail::BodyRecord& body);
  void WatchTransforms();
  // Whether any watched transform was written after revision `since`.
  bool WatchedMoved(unsigned long long since) const;
  void GroupWheels();
  void RunWheels(float step);
  // Every pose with `all`, else those whose transforms moved after revision `since`.
  void SyncPoses(bool forStep, bool all, unsigned long long since);
  // A child collider moved on its body: the compound (and the centre of mass) follow.
  void CheckChildPoses(physics_detail::BodyRecord& body, bool all, unsigned long long since);
  void WriteBack();
  void GatherContacts();
  void QueueExits(unsigned long long colliderId);
  void RefreshInfo(physics_detail::ColliderRecord& record);
  void RefreshInfo(physics_detail::BodyRecord& body);
  // Notes where a collider's own object now stands, for the ray casts' bounds.
  static void Placed(physics_detail::ColliderRecord& record);
  void AdoptOrphans();
};

}  // namespace engine
