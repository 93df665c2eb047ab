#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/ContactDispatch.h"
#include "engine/physics/MeshTreeStore.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/RayTriangle.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

using namespace physics_detail;

namespace {

// Touching means closer than this; Bullet keeps points a little apart in its manifolds.
constexpr float kContactSlop = 0.01f;
constexpr float kSleepLinear = 0.05f;
constexpr float kSleepAngular = 0.05f;
constexpr float kHullMargin = 0.005f;
// Pooled contact manifolds and pair algorithms a world keeps ready (see the constructor).
constexpr int kManifoldPool = 256;
constexpr int kAlgorithmPool = 256;
// Up to this many objects in the world, rays test each object's bounds in turn.
constexpr int kDirectRayObjects = 64;

// A static mesh's shape on its collision tree. With a tree folder set, the tree is read from
// there, or built, stored and read back from its stored form, so that every race on the
// machine queries the very same tree bytes whether it built them or not.
std::unique_ptr<btBvhTriangleMeshShape> MeshShape(ColliderRecord& r) {
  const std::filesystem::path& folder = Physics::meshTreeFolder();
  if (folder.empty()) return std::make_unique<btBvhTriangleMeshShape>(r.meshInterface.get(), true);
  const MeshTreeStore store(folder);
  const int triangleCount = static_cast<int>(r.meshIndices.size() / 3);
  const std::uint64_t key = MeshTreeKey(r.meshVertices, r.meshIndices);
  std::unique_ptr<StoredMeshTree> stored = store.Load(key, triangleCount);
  if (!stored) {
    btBvhTriangleMeshShape built(r.meshInterface.get(), true);
    stored = StoredMeshTree::Of(*built.getOptimizedBvh(), built.getLocalAabbMin(), built.getLocalAabbMax());
    if (!stored) return std::make_unique<btBvhTriangleMeshShape>(r.meshInterface.get(), true);
    store.Save(key, *stored);
    if (!stored->Open(triangleCount)) return std::make_unique<btBvhTriangleMeshShape>(r.meshInterface.get(), true);
  }
  r.meshInterface->setPremadeAabb(stored->meshLow, stored->meshHigh);
  auto shape = std::make_unique<btBvhTriangleMeshShape>(r.meshInterface.get(), true, false);
  shape->setOptimizedBvh(stored->tree());
  r.meshTree = std::move(stored);
  return shape;
}

ObjectInfo* InfoOf(const btCollisionObject* object) {
  return object ? static_cast<ObjectInfo*>(object->getUserPointer()) : nullptr;
}

ColliderRecord* RecordOfShape(const btCollisionShape* shape) {
  return shape ? static_cast<ColliderRecord*>(shape->getUserPointer()) : nullptr;
}

// Children of a compound on layers that ignore each other never touch.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
  const ColliderRecord* ra = RecordOfShape(a);
  const ColliderRecord* rb = RecordOfShape(b);
  if (!ra || !rb) return true;
  return (Physics::CollisionMask(ra->layer) & Layers::Mask(rb->layer)) != 0;
}

const PhysicMaterial* MaterialOf(const btCollisionObjectWrapper* wrap) {
  const ColliderRecord* record = RecordOfShape(wrap->getCollisionShape());
  if (!record) {
    const ObjectInfo* info = InfoOf(wrap->getCollisionObject());
    record = info ? info->collider : nullptr;
  }
  return record && record->collider ? record->collider->material.get() : nullptr;
}

// Each touching pair rubs and bounces with the average of its two materials.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                      const btCollisionObjectWrapper* wrap1, int, int) {
  static const PhysicMaterial fallback;
  const PhysicMaterial* m0 = MaterialOf(wrap0);
  const PhysicMaterial* m1 = MaterialOf(wrap1);
  if (!m0) m0 = &fallback;
  if (!m1) m1 = &fallback;
  point.m_combinedFriction = (m0->dynamicFriction + m1->dynamicFriction) * 0.5f;
  point.m_combinedRestitution = (m0->bounciness + m1->bounciness) * 0.5f;
  return true;
}

void InstallBulletCallbacks() {
  gCompoundChildShapePairCallback = ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = ChildPairAllowed;
  gContactAddedCallback = CombineMaterials;
}

// Which Bullet objects may touch: the layer matrix, never a body with itself, never two
// pieces of static scenery, and a trigger only when something on a body takes part.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectInfo* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectInfo* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    if (a->body && a->body == b->body) return false;
    if ((a->collides & b->layers) == 0 || (b->collides & a->layers) == 0) return false;
    if (a->trigger || b->trigger) return a->body || b->body;
    return a->motion == Motion::Dynamic || b->motion == Motion::Dynamic;
  }
};

std::vector<Component*>& Orphans() {
  static std::vector<Component*> orphans;
  return orphans;
}

bool SamePose(const Vec3& p, const Quat& q, const Vec3& p2, const Quat& q2) {
  return p == p2 && q.x == q2.x && q.y == q2.y && q.z == q2.z && q.w == q2.w;
}

btTransform ToBtPose(const Vec3& position, const Quat& rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}

// A child's pose in its body's axes (world units), through the local poses between them, so
// it stays bit for bit the same while neither moves relative to the other.
std::pair<Vec3, Quat> PoseInBody(const Transform& child, const Transform& body) {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  for (const Transform* t = &child; t && t != &body; t = t->parent()) {
    position = t->localPosition + t->localRotation * (t->localScale * position);
    rotation = t->localRotation * rotation;
  }
  return {body.lossyScale() * position, rotation};
}

ShapeKey MakeKey(const Collider& collider) {
  ShapeKey key;
  key.shape = collider.shape();
  key.scale = collider.object().transform().lossyScale();
  if (key.shape.vertices) key.vertexCount = key.shape.vertices->size();
  if (key.shape.triangles) key.triangleCount = key.shape.triangles->size();
  if (const Terrain* terrain = key.shape.terrain) {
    key.shape.size = terrain->size;
    key.shape.direction = terrain->heightmapResolution;
    key.vertexCount = terrain->heights.size();
    key.shape.revision = terrain->revision();
  }
  return key;
}

std::string PathOf(const Component& c) { return c.object().Path(); }

}  // namespace

namespace physics_detail {

void AddOrphan(Component* component) { Orphans().push_back(component); }
void ForgetOrphan(Component* component) { std::erase(Orphans(), component); }

}  // namespace physics_detail

bool ShapeKey::operator==(const ShapeKey& o) const {
  const ColliderShape& a = shape;
  const ColliderShape& b = o.shape;
  return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
         a.height == b.height && a.direction == b.direction && a.vertices == b.vertices &&
         a.triangles == b.triangles && a.terrain == b.terrain && a.revision == b.revision && scale == o.scale &&
         vertexCount == o.vertexCount && triangleCount == o.triangleCount;
}

btTransform BodyRecord::BulletPose(const Vec3& position, const Quat& rotation) const {
  return ToBtPose(position + rotation * com, rotation);
}

// ---------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& world_, Scene& scene_) : owner(world_), scene(scene_) {
  static const bool installed = (InstallBulletCallbacks(), true);
  (void)installed;
  // Bullet's pools hold 4096 contact manifolds and pair algorithms by default, 3.6 MB a world
  // written through at once; a race keeps a few dozen pairs touching. Past the pool Bullet takes
  // what it needs from the heap, so a crowded scene only allocates more.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPool;
  configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                     configuration.get());
  world->setGravity(ToBt(gravity));
  filter = std::make_unique<PairFilter>();
  world->getPairCache()->setOverlapFilterCallback(filter.get());
  layerRevision = Physics::layerCollisionRevision();
}

PhysicsWorld::Impl::~Impl() {
  // Bodies and colliders still registered outlive the world only when their scene goes
  // (they then die too) or when they are carried into the next scene, whose world adopts them.
  for (auto& r : colliders) {
    if (r->object) world->removeCollisionObject(r->object.get());
    ++objectRevision;
    r->collider->record_ = nullptr;
    AddOrphan(r->collider);
  }
  for (auto& b : bodies) {
    if (b->inWorld) world->removeRigidBody(b->body.get());
    ++objectRevision;
    if (b->body) {
      b->rigidbody->velocity_ = FromBt(b->body->getLinearVelocity());
      b->rigidbody->angularVelocity_ = FromBt(b->body->getAngularVelocity());
    }
    b->rigidbody->record_ = nullptr;
    AddOrphan(b->rigidbody);
  }
  for (WheelCollider* wheel : wheels) {
    wheel->world_ = nullptr;
    AddOrphan(wheel);
  }
  wheels.clear();
  bodies.clear();
  colliders.clear();
}

void PhysicsWorld::Impl::AdoptOrphans() {
  auto& orphans = Orphans();
  if (orphans.empty()) return;
  std::vector<Component*> mine;
  for (Component* c : orphans) {
    if (&c->scene() == &scene && IsLiveOnActiveObject(c) && c->enabled()) mine.push_back(c);
  }
  for (Component* c : mine) {
    ForgetOrphan(c);
    if (auto* body = dynamic_cast<Rigidbody*>(c)) owner.Register(*body);
    else if (auto* collider = dynamic_cast<Collider*>(c)) owner.Register(*collider);
    else if (auto* wheel = dynamic_cast<WheelCollider*>(c)) owner.Register(*wheel);
  }
}

// ---------------------------------------------------------------------------------------
// Registration

ColliderRecord* PhysicsWorld::Impl::Add(Collider& collider) {
  auto record = std::make_unique<ColliderRecord>();
  record->world = this;
  record->collider = &collider;
  record->id = nextId++;
  ColliderRecord* raw = record.get();
  colliders.push_back(std::move(record));
  collidersChanged = true;
  watchedStale = true;
  return raw;
}

void PhysicsWorld::Impl::Remove(ColliderRecord* record) {
  QueueExits(record->id);
  if (record->body && !record->object) Dismantle(*record->body);
  Detach(*record);
  record->collider->record_ = nullptr;
  std::erase_if(colliders, [record](const auto& r) { return r.get() == record; });
  collidersChanged = true;
  watchedStale = true;
}

BodyRecord* PhysicsWorld::Impl::Add(Rigidbody& rigidbody) {
  auto record = std::make_unique<BodyRecord>();
  record->world = this;
  record->rigidbody = &rigidbody;
  record->id = nextId++;
  record->placeholder = std::make_unique<btEmptyShape>();
  record->info.body = record.get();
  BodyRecord* raw = record.get();
  bodies.push_back(std::move(record));
  bodiesChanged = true;
  watchedStale = true;
  ++bodyRevision;
  return raw;
}

void PhysicsWorld::Impl::Remove(BodyRecord* record) {
  Dismantle(*record);
  for (auto& c : colliders) {
    if (c->body != record) continue;
    Detach(*c);
    c->attached = false;
  }
  if (record->body) {
    record->rigidbody->velocity_ = FromBt(record->body->getLinearVelocity());
    record->rigidbody->angularVelocity_ = FromBt(record->body->getAngularVelocity());
  }
  record->rigidbody->record_ = nullptr;
  std::erase(writeOrder, record);
  std::erase_if(bodies, [record](const auto& b) { return b.get() == record; });
  bodiesChanged = true;
  watchedStale = true;
  ++bodyRevision;
}

// ---------------------------------------------------------------------------------------
// Bringing the scene into the world

BodyRecord* PhysicsWorld::Impl::FindBody(Collider& collider) {
  for (SceneObject* o = &collider.object(); o; o = o->parent()) {
    for (const auto& c : o->components()) {
      auto* rigidbody = dynamic_cast<Rigidbody*>(c.get());
      if (rigidbody && rigidbody->record_ && rigidbody->record_->world == this) return rigidbody->record_;
    }
  }
  return nullptr;
}

void PhysicsWorld::Impl::Dismantle(BodyRecord& b) {
  if (b.inWorld) {
    world->removeRigidBody(b.body.get());
    ++objectRevision;
    b.inWorld = false;
    ++bodyRevision;
  }
  if (b.body) b.body->setCollisionShape(b.placeholder.get());
  b.compound.reset();
  b.children.clear();
  b.childPoses.clear();
  b.dirty = true;
}

void PhysicsWorld::Impl::Detach(ColliderRecord& r) {
  if (r.object) {
    world->removeCollisionObject(r.object.get());
    ++objectRevision;
    r.object.reset();
  }
  if (r.body) r.body->dirty = true;
  r.body = nullptr;
}

void PhysicsWorld::Impl::Attach(ColliderRecord& r, BodyRecord* body) {
  r.body = body;
  r.attached = true;
  RefreshInfo(r);
  if (!r.shape) return;
  if (body && !r.trigger) {
    Dismantle(*body);
    return;
  }
  // Its own object: static scenery, or a trigger that follows its body.
  r.object = std::make_unique<btCollisionObject>();
  r.object->setCollisionShape(r.shape.get());
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.object->setCollisionFlags(flags);
  r.object->setActivationState(DISABLE_DEACTIVATION);
  r.object->setUserPointer(&r.info);
  const Transform& t = r.collider->object().transform();
  r.syncedPosition = t.position();
  r.syncedRotation = t.rotation();
  r.object->setWorldTransform(ToBtPose(r.syncedPosition, r.syncedRotation) * r.offset);
  Placed(r);
  if (const PhysicMaterial* m = r.collider->material.get()) {
    r.object->setFriction(m->dynamicFriction);
    r.object->setRestitution(m->bounciness);
  }
  world->addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  ++objectRevision;
}

void PhysicsWorld::Impl::Placed(ColliderRecord& r) {
  r.placedShape = r.object->getCollisionShape();
  r.placedShape->getAabb(r.object->getWorldTransform(), r.placedLow, r.placedHigh);
}

void PhysicsWorld::Impl::RefreshInfo(ColliderRecord& r) {
  r.info = ObjectInfo{};
  r.info.body = r.body;
  r.info.collider = &r;
  r.info.trigger = r.trigger;
  r.info.layers = Layers::Mask(r.layer);
  r.info.collides = Physics::CollisionMask(r.layer);
  r.info.motion = r.body ? (r.body->kinematic ? Motion::Kinematic : Motion::Dynamic) : Motion::Static;
}

void PhysicsWorld::Impl::RefreshInfo(BodyRecord& b) {
  b.info = ObjectInfo{};
  b.info.body = &b;
  b.info.motion = b.kinematic ? Motion::Kinematic : Motion::Dynamic;
  for (const ColliderRecord* c : b.children) {
    b.info.layers |= Layers::Mask(c->layer);
    b.info.collides |= Physics::CollisionMask(c->layer);
  }
}

void PhysicsWorld::Impl::BuildShape(ColliderRecord& r) {
  r.shape.reset();
  r.meshTree.reset();  // after the shape that used it
  r.meshInterface.reset();
  r.meshVertices.clear();
  r.meshIndices.clear();
  r.meshGrid.reset();
  r.heightData.clear();
  r.offset.setIdentity();
  r.volume = 0;
  const ColliderShape& s = r.key.shape;
  const Vec3 scale = glm::abs(r.key.scale);
  const float largest = std::max({scale.x, scale.y, scale.z});
  const std::string owner = PathOf(*r.collider);

  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const Vec3 half = glm::max(glm::abs(s.size) * scale * 0.5f, Vec3(1e-4f));
      r.shape = std::make_unique<btBoxShape>(ToBt(half));
      r.offset.setOrigin(ToBt(s.center * r.key.scale));
      r.volume = 8 * half.x * half.y * half.z;
      break;
    }
    case ColliderShape::Kind::Sphere: {
      const float radius = std::max(std::abs(s.radius) * largest, 1e-4f);
      r.shape = std::make_unique<btSphereShape>(radius);
      r.offset.setOrigin(ToBt(s.center * r.key.scale));
      r.volume = 4.0f / 3.0f * 3.14159265f * radius * radius * radius;
      break;
    }
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(s.direction, 0, 2);
      float across = 0;
      for (int k = 0; k < 3; ++k) {
        if (k != axis) across = std::max(across, scale[k]);
      }
      const float radius = std::max(std::abs(s.radius) * across, 1e-4f);
      const float total = std::max(std::abs(s.height) * scale[axis], 2 * radius);
      const float cylinder = total - 2 * radius;
      if (axis == 0) r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
      else if (axis == 2) r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      else r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
      r.offset.setOrigin(ToBt(s.center * r.key.scale));
      r.volume = 3.14159265f * radius * radius * cylinder + 4.0f / 3.0f * 3.14159265f * radius * radius * radius;
      break;
    }
    case ColliderShape::Kind::Mesh:
    case ColliderShape::Kind::ConvexMesh: {
      const auto& vertices = *s.vertices;
      const auto& triangles = *s.triangles;
      if (vertices.empty() || triangles.empty()) break;  // an empty mesh collides with nothing
      if (triangles.size() % 3 != 0) {
        Log::Error("MeshCollider on '" + owner + "': the triangle list has " + std::to_string(triangles.size()) +
                   " indices, not a multiple of 3");
        break;
      }
      for (int index : triangles) {
        if (index < 0 || index >= static_cast<int>(vertices.size())) {
          Log::Error("MeshCollider on '" + owner + "': triangle index " + std::to_string(index) +
                     " is outside the " + std::to_string(vertices.size()) + " vertices");
          return;
        }
      }
      Vec3 low = vertices[0] * r.key.scale, high = low;
      for (const Vec3& v : vertices) {
        const Vec3 p = v * r.key.scale;
        low = glm::min(low, p);
        high = glm::max(high, p);
        r.meshVertices.push_back(ToBt(p));
      }
      const Vec3 extent = high - low;
      r.volume = std::max(extent.x * extent.y * extent.z, 1e-6f);
      const bool convex = s.kind == ColliderShape::Kind::ConvexMesh || r.builtOnBody;
      if (convex) {
        if (s.kind == ColliderShape::Kind::Mesh && r.builtOnBody && !r.builtOnKinematic) {
          Log::Warning("MeshCollider on '" + owner + "': a non-convex mesh on a moving body collides as its convex hull");
        }
        auto hull = std::make_unique<btConvexHullShape>(r.meshVertices[0].m_floats, static_cast<int>(r.meshVertices.size()),
                                                        sizeof(btVector3));
        hull->setMargin(kHullMargin);
        r.shape = std::move(hull);
        r.meshVertices.clear();
      } else {
        r.meshIndices = triangles;
        r.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(r.meshIndices.size() / 3), r.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(r.meshVertices.size()), r.meshVertices[0].m_floats, static_cast<int>(sizeof(btVector3)));
        r.shape = MeshShape(r);
        r.meshGrid = std::make_unique<MeshGrid>();
        r.meshGrid->Build(r.meshVertices, r.meshIndices);
      }
      break;
    }
    case ColliderShape::Kind::Terrain: {
      const Terrain* terrain = s.terrain;
      if (!terrain) {
        Log::Error("TerrainCollider on '" + owner + "' needs a Terrain on the same object");
        break;
      }
      if (r.builtOnBody) {
        Log::Error("TerrainCollider on '" + owner + "' cannot belong to a rigid body");
        break;
      }
      const int res = terrain->heightmapResolution;
      if (res < 2 || terrain->heights.size() != static_cast<size_t>(res) * res) {
        Log::Error("Terrain on '" + owner + "': " + std::to_string(terrain->heights.size()) +
                   " height samples for a resolution of " + std::to_string(res) + " (expected resolution squared, at least 2)");
        break;
      }
      const Vec3 size = terrain->size * scale;
      r.heightData.resize(terrain->heights.size());
      float low = 1e30f, high = -1e30f;
      for (size_t k = 0; k < r.heightData.size(); ++k) {
        r.heightData[k] = terrain->heights[k] * size.y;
        low = std::min(low, r.heightData[k]);
        high = std::max(high, r.heightData[k]);
      }
      if (high - low < 1e-3f) high = low + 1e-3f;
      auto field = std::make_unique<btHeightfieldTerrainShape>(res, res, r.heightData.data(), low, high, 1, false);
      field->setLocalScaling(btVector3(size.x / (res - 1), 1, size.z / (res - 1)));
      r.offset.setOrigin(btVector3(size.x * 0.5f, (low + high) * 0.5f, size.z * 0.5f));
      r.shape = std::move(field);
      break;
    }
  }
  if (r.shape) r.shape->setUserPointer(&r);
}

void PhysicsWorld::Impl::CheckCollider(ColliderRecord& r) {
  Collider& c = *r.collider;
  // The chain of ancestors tells whether the collider may now belong to another body.
  bool sameChain = !bodiesChanged;
  if (sameChain) {
    size_t k = 0;
    for (const SceneObject* o = &c.object(); o; o = o->parent(), ++k) {
      if (k >= r.chain.size() || r.chain[k] != o) {
        sameChain = false;
        break;
      }
    }
    if (sameChain && k != r.chain.size()) sameChain = false;
  }
  BodyRecord* body = r.body;
  if (!sameChain || !r.attached) {
    r.chain.clear();
    for (const SceneObject* o = &c.object(); o; o = o->parent()) r.chain.push_back(o);
    body = FindBody(c);
  }
  const ShapeKey key = MakeKey(c);
  const bool onBody = body != nullptr;
  const bool onKinematic = body && body->rigidbody->isKinematic;
  const bool reshape = !r.keyBuilt || !(key == r.key) || onBody != r.builtOnBody ||
                       (onBody && onKinematic != r.builtOnKinematic);
  const int layer = c.object().layer;
  const bool trigger = c.isTrigger;
  if (r.attached && !reshape && body == r.body && layer == r.layer && trigger == r.trigger) return;

  if (r.body && !r.object) Dismantle(*r.body);  // its compound holds our shape
  Detach(r);
  r.layer = layer;
  r.trigger = trigger;
  if (reshape) {
    r.key = key;
    r.keyBuilt = true;
    r.builtOnBody = onBody;
    r.builtOnKinematic = onKinematic;
    BuildShape(r);
  }
  Attach(r, body);
}

void PhysicsWorld::Impl::RebuildBody(BodyRecord& b) {
  Rigidbody& rb = *b.rigidbody;
  Dismantle(b);
  b.kinematic = rb.isKinematic;
  const Transform& t = rb.transform();
  const Vec3 position = t.position();
  const Quat rotation = t.rotation();

  // Children in registration order: the compound is the same for the same scene.
  std::vector<btTransform> poses;
  float volume = 0;
  Vec3 weighted{0, 0, 0};
  for (auto& c : colliders) {
    if (c->body != &b || c->trigger || !c->shape || c->object) continue;
    const auto [localPosition, localRotation] = PoseInBody(c->collider->object().transform(), t);
    b.children.push_back(c.get());
    b.childPoses.emplace_back(localPosition, localRotation);
    const btTransform pose = ToBtPose(localPosition, localRotation) * c->offset;
    poses.push_back(pose);
    volume += c->volume;
    weighted += FromBt(pose.getOrigin()) * c->volume;
  }
  b.com = rb.centerOfMassSet_ ? rb.centerOfMass_ : (volume > 0 ? weighted / volume : Vec3(0));

  btCollisionShape* shape = b.placeholder.get();
  if (!b.children.empty()) {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    for (size_t k = 0; k < b.children.size(); ++k) {
      btTransform pose = poses[k];
      pose.setOrigin(pose.getOrigin() - ToBt(b.com));
      b.compound->addChildShape(pose, b.children[k]->shape.get());
    }
    shape = b.compound.get();
  }

  const float mass = b.kinematic ? 0.0f : std::max(rb.mass, 1e-7f);
  btVector3 inertia(0, 0, 0);
  if (!b.kinematic) {
    if (b.compound) b.compound->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(0.4f * mass, 0.4f * mass, 0.4f * mass);
  }
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setLinearVelocity(ToBt(rb.velocity_));
    b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
  }
  btRigidBody& body = *b.body;
  body.setUserPointer(&b.info);
  body.setDamping(0, 0);
  body.setSleepingThresholds(kSleepLinear, kSleepAngular);
  const btTransform pose = b.BulletPose(position, rotation);
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  b.syncedPosition = position;
  b.syncedRotation = rotation;
  int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (b.kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.forceActivationState(b.keepAwake ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.setDeactivationTime(0);
  }
  if (!b.children.empty()) {
    if (const PhysicMaterial* m = b.children[0]->collider->material.get()) {
      body.setFriction(m->dynamicFriction);
      body.setRestitution(m->bounciness);
    }
  }
  ApplyBodySettings(b);
  body.updateInertiaTensor();
  RefreshInfo(b);
  for (auto& c : colliders) {
    if (c->body == &b) RefreshInfo(*c);
  }
  world->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  ++objectRevision;
  b.inWorld = true;
  ++bodyRevision;
  b.dirty = false;
  b.builtMass = rb.mass;
  b.depth = 0;
  for (const SceneObject* o = rb.object().parent(); o; o = o->parent()) ++b.depth;
  writeOrderDirty = true;
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyRecord& b) {
  Rigidbody& rb = *b.rigidbody;
  btRigidBody& body = *b.body;
  int flags = body.getFlags();
  if (rb.useGravity && !b.kinematic) {
    body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(gravity));
  } else {
    body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  const int c = static_cast<int>(rb.constraints);
  body.setLinearFactor(btVector3(c & 2 ? 0 : 1, c & 4 ? 0 : 1, c & 8 ? 0 : 1));
  body.setAngularFactor(btVector3(c & 16 ? 0 : 1, c & 32 ? 0 : 1, c & 64 ? 0 : 1));
  b.builtGravity = rb.useGravity;
  b.builtConstraints = rb.constraints;
}

void PhysicsWorld::Impl::Sync(bool forStep) {
  AdoptOrphans();
  const bool refilter = Physics::layerCollisionRevision() != layerRevision;
  layerRevision = Physics::layerCollisionRevision();

  for (auto& b : bodies) {
    if (b->rigidbody->isKinematic != b->kinematic && b->body) b->dirty = true;
  }
  for (size_t k = 0; k < colliders.size(); ++k) CheckCollider(*colliders[k]);
  bodiesChanged = false;
  collidersChanged = false;

  for (auto& b : bodies) {
    CheckChildPoses(*b, true, 0);
    if (b->dirty) RebuildBody(*b);
    Rigidbody& rb = *b->rigidbody;
    if (rb.mass != b->builtMass && !b->kinematic) {
      const float mass = std::max(rb.mass, 1e-7f);
      btVector3 inertia(0.4f * mass, 0.4f * mass, 0.4f * mass);
      if (b->compound) b->compound->calculateLocalInertia(mass, inertia);
      b->body->setMassProps(mass, inertia);
      b->body->updateInertiaTensor();
      b->builtMass = rb.mass;
    }
    if (rb.useGravity != b->builtGravity || rb.constraints != b->builtConstraints) ApplyBodySettings(*b);
  }
  if (refilter) {
    for (auto& c : colliders) {
      RefreshInfo(*c);
      if (c->object) world->refreshBroadphaseProxy(c->object.get());
    }
    for (auto& b : bodies) {
      RefreshInfo(*b);
      if (b->inWorld) world->refreshBroadphaseProxy(b->body.get());
    }
  }
  SyncPoses(forStep, true, 0);
  syncedRevision = Transform::latestRevision();
  syncedHierarchy = Transform::hierarchyRevision();
  if (watchedStale || watchedHierarchy != syncedHierarchy) WatchTransforms();
}

void PhysicsWorld::Impl::WatchTransforms() {
  watched.clear();
  auto watch = [this](const Transform* t) {
    for (; t; t = t->parent()) watched.push_back(t);
  };
  for (const auto& c : colliders) watch(&c->collider->object().transform());
  for (const auto& b : bodies) watch(&b->rigidbody->transform());
  std::sort(watched.begin(), watched.end());
  watched.erase(std::unique(watched.begin(), watched.end()), watched.end());
  watchedStale = false;
  watchedHierarchy = Transform::hierarchyRevision();
}

bool PhysicsWorld::Impl::WatchedMoved(unsigned long long since) const {
  return std::any_of(watched.begin(), watched.end(), [since](const Transform* t) { return t->revision() > since; });
}

void PhysicsWorld::Impl::SyncMoved() {
  if (collidersChanged || bodiesChanged || !Orphans().empty() || Physics::layerCollisionRevision() != layerRevision ||
      Transform::hierarchyRevision() != syncedHierarchy) {
    Sync(false);
    return;
  }
  const unsigned long long since = syncedRevision;
  if (Transform::latestRevision() == since) return;
  if (!WatchedMoved(since)) {
    // Only transforms the world does not follow moved (a vehicle's visual wheels, the
    // cameras, the HUD): nothing to bring over but a body whose make-up changed.
    for (auto& b : bodies) {
      if (b->dirty) RebuildBody(*b);
    }
    syncedRevision = Transform::latestRevision();
    return;
  }
  // A scale change is a shape change.
  for (auto& c : colliders) {
    if (c->collider->object().transform().worldRevision() > since) CheckCollider(*c);
  }
  for (auto& b : bodies) {
    CheckChildPoses(*b, false, since);
    if (b->dirty) RebuildBody(*b);
  }
  SyncPoses(false, false, since);
  syncedRevision = Transform::latestRevision();
}

void PhysicsWorld::Impl::CheckChildPoses(BodyRecord& b, bool all, unsigned long long since) {
  if (b.dirty || !b.body) return;
  const Transform& t = b.rigidbody->transform();
  for (size_t k = 0; k < b.children.size(); ++k) {
    const Transform& ct = b.children[k]->collider->object().transform();
    // A child's revision covers its body's too: both moving is a child moving.
    if (!all && ct.worldRevision() <= since) continue;
    const auto [position, rotation] = PoseInBody(ct, t);
    if (!SamePose(position, rotation, b.childPoses[k].first, b.childPoses[k].second)) {
      b.dirty = true;
      return;
    }
  }
}

void PhysicsWorld::Impl::SyncPoses(bool forStep, bool all, unsigned long long since) {
  for (auto& b : bodies) {
    if (!b->inWorld) continue;
    btRigidBody& body = *b->body;
    const Transform& t = b->rigidbody->transform();
    if (!all && t.worldRevision() <= since) continue;
    const Vec3 position = t.position();
    const Quat rotation = t.rotation();
    const bool teleported = !SamePose(position, rotation, b->syncedPosition, b->syncedRotation);
    if (b->kinematic && forStep && (b->movePosition || b->moveRotation)) {
      // Travel to the target during the step, so the body pushes what it meets.
      const Vec3 target = b->movePosition.value_or(position);
      const Quat targetRotation = b->moveRotation.value_or(rotation);
      if (teleported) body.setInterpolationWorldTransform(b->BulletPose(position, rotation));
      body.setWorldTransform(b->BulletPose(target, targetRotation));
      b->movePosition.reset();
      b->moveRotation.reset();
      b->moved = true;
      world->updateSingleAabb(&body);
    } else if (teleported) {
      const btTransform pose = b->BulletPose(position, rotation);
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
      if (!b->kinematic) body.activate(true);
      b->syncedPosition = position;
      b->syncedRotation = rotation;
      world->updateSingleAabb(&body);
    }
  }
  for (auto& c : colliders) {
    if (!c->object) continue;
    const Transform& t = c->collider->object().transform();
    if (!all && t.worldRevision() <= since) continue;
    const Vec3 position = t.position();
    const Quat rotation = t.rotation();
    if (SamePose(position, rotation, c->syncedPosition, c->syncedRotation)) continue;
    c->object->setWorldTransform(ToBtPose(position, rotation) * c->offset);
    Placed(*c);
    c->syncedPosition = position;
    c->syncedRotation = rotation;
    world->updateSingleAabb(c->object.get());
  }
}

void PhysicsWorld::Impl::WriteBack() {
  if (writeOrderDirty) {
    writeOrder.clear();
    for (auto& b : bodies) writeOrder.push_back(b.get());
    // Parents first, so a body below another lands where its own step put it.
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const BodyRecord* x, const BodyRecord* y) { return x->depth < y->depth; });
    writeOrderDirty = false;
  }
  std::vector<BodyRecord*> written;
  for (BodyRecord* b : writeOrder) {
    if (!b->inWorld) continue;
    btRigidBody& body = *b->body;
    if (b->kinematic) {
      if (!b->moved) continue;
      b->moved = false;
    } else {
      if (!body.isActive()) continue;
      const float limit = std::max(b->rigidbody->maxAngularVelocity, 0.0f);
      const btVector3 w = body.getAngularVelocity();
      if (w.length2() > limit * limit) body.setAngularVelocity(w * (limit / w.length()));
    }
    const btTransform& pose = body.getWorldTransform();
    const Quat rotation = FromBt(pose.getRotation());
    const Vec3 position = FromBt(pose.getOrigin()) - rotation * b->com;
    b->rigidbody->transform().SetPositionAndRotation(position, rotation);
    written.push_back(b);
  }
  for (BodyRecord* b : written) {
    const Transform& t = b->rigidbody->transform();
    b->syncedPosition = t.position();
    b->syncedRotation = t.rotation();
  }
}

// ---------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::Impl::Step(float step) {
  Sync(true);
  for (auto& b : bodies) {
    if (!b->inWorld) continue;
    btRigidBody& body = *b->body;
    if (b->kinematic) {
      const btTransform& from = body.getInterpolationWorldTransform();
      b->preStepVelocity = FromBt((body.getWorldTransform().getOrigin() - from.getOrigin()) / step);
      continue;
    }
    b->preStepVelocity = FromBt(body.getLinearVelocity());
    if (!body.isActive()) continue;
    const Rigidbody& rb = *b->rigidbody;
    const float linear = std::clamp(1.0f - rb.drag * step, 0.0f, 1.0f);
    const float angular = std::clamp(1.0f - rb.angularDrag * step, 0.0f, 1.0f);
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
  }
  RunWheels(step);
  world->stepSimulation(step, 0, step);
  WriteBack();
  GatherContacts();
}

// ---------------------------------------------------------------------------------------
// Contacts

ColliderRecord* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* object, int childIndex) {
  const ObjectInfo* info = InfoOf(object);
  if (!info) return nullptr;
  if (info->collider) return info->collider;
  if (!info->body) return nullptr;
  const auto& children = info->body->children;
  if (childIndex >= 0 && childIndex < static_cast<int>(children.size())) return children[childIndex];
  return children.size() == 1 ? children[0] : nullptr;
}

void PhysicsWorld::Impl::GatherContacts() {
  std::map<PairKey, PairState> now;
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const ObjectInfo* info0 = InfoOf(m->getBody0());
    const ObjectInfo* info1 = InfoOf(m->getBody1());
    if (!info0 || !info1) continue;
    const bool trigger = info0->trigger || info1->trigger;
    const float threshold = trigger ? 0.0f : kContactSlop;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > threshold) continue;
      ColliderRecord* c0 = ColliderOf(m->getBody0(), p.m_index0);
      ColliderRecord* c1 = ColliderOf(m->getBody1(), p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool swapped = c0->id > c1->id;
      ColliderRecord* a = swapped ? c1 : c0;
      ColliderRecord* b = swapped ? c0 : c1;
      auto [it, inserted] = now.try_emplace(PairKey{a->id, b->id});
      PairState& pair = it->second;
      if (inserted) {
        pair.a = a->collider;
        pair.b = b->collider;
        pair.trigger = a->trigger || b->trigger;
        pair.velocityA = a->body ? a->body->preStepVelocity : Vec3(0);
        pair.velocityB = b->body ? b->body->preStepVelocity : Vec3(0);
      }
      if (pair.trigger) continue;
      // Bullet's normal points from body 1 to body 0; seen from a it points towards a.
      const Vec3 normal = FromBt(p.m_normalWorldOnB) * (swapped ? -1.0f : 1.0f);
      ContactPoint contact;
      contact.point = (FromBt(p.getPositionWorldOnA()) + FromBt(p.getPositionWorldOnB())) * 0.5f;
      contact.normal = normal;
      contact.separation = p.getDistance();
      contact.thisCollider = a->collider;
      contact.otherCollider = b->collider;
      pair.contacts.push_back(contact);
    }
  }

  // Enter, stay and exit in pair order: the same scene gives the same sequence.
  auto old = pairs.begin();
  auto fresh = now.begin();
  while (old != pairs.end() || fresh != now.end()) {
    if (fresh == now.end() || (old != pairs.end() && old->first < fresh->first)) {
      ContactEvent exit{ContactPhase::Exit, std::move(old->second)};
      exit.pair.contacts.clear();
      events.push_back(std::move(exit));
      ++old;
    } else if (old == pairs.end() || fresh->first < old->first) {
      events.push_back(ContactEvent{ContactPhase::Enter, fresh->second});
      ++fresh;
    } else {
      events.push_back(ContactEvent{ContactPhase::Stay, fresh->second});
      ++old;
      ++fresh;
    }
  }
  pairs = std::move(now);
}

void PhysicsWorld::Impl::QueueExits(unsigned long long colliderId) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first.first == colliderId || it->first.second == colliderId) {
      ContactEvent exit{ContactPhase::Exit, std::move(it->second)};
      exit.pair.contacts.clear();
      pendingExits.push_back(std::move(exit));
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {

bool Gone(const Collider* c) { return c->destroyed() || c->object().IsDestroyed(); }

// The components that hear about a touch of `self`: those of its object, then those of the
// object carrying its body.
std::vector<Ref<Component>> Receivers(Collider& self) {
  std::vector<Ref<Component>> receivers;
  for (const auto& c : self.object().components()) receivers.emplace_back(c.get());
  if (Rigidbody* body = self.attachedRigidbody(); body && &body->object() != &self.object()) {
    for (const auto& c : body->object().components()) receivers.emplace_back(c.get());
  }
  return receivers;
}

Collision MakeCollision(const PairState& pair, bool fromA) {
  Collision collision;
  Collider* self = fromA ? pair.a.get() : pair.b.get();
  Collider* other = fromA ? pair.b.get() : pair.a.get();
  collision.collider = other;
  collision.object = &other->object();
  collision.rigidbody = other->attachedRigidbody();
  collision.relativeVelocity = fromA ? pair.velocityA - pair.velocityB : pair.velocityB - pair.velocityA;
  collision.contacts = pair.contacts;
  for (ContactPoint& p : collision.contacts) {
    p.thisCollider = self;
    p.otherCollider = other;
    if (!fromA) p.normal = -p.normal;
  }
  return collision;
}

void Tell(Collider& self, Collider& other, const PairState& pair, bool fromA, ContactPhase phase) {
  const std::vector<Ref<Component>> receivers = Receivers(self);
  std::optional<Collision> collision;
  if (!pair.trigger) collision = MakeCollision(pair, fromA);
  for (const Ref<Component>& ref : receivers) {
    Component* c = ref.get();
    if (!c || c->destroyed() || !c->isActiveAndEnabled()) continue;
    if (!pair.a || !pair.b) return;  // a callback freed one side
    if (pair.trigger) {
      if (phase == ContactPhase::Enter) ContactDispatch::TriggerEnter(*c, other);
      else if (phase == ContactPhase::Stay) ContactDispatch::TriggerStay(*c, other);
      else ContactDispatch::TriggerExit(*c, other);
    } else {
      if (phase == ContactPhase::Enter) ContactDispatch::CollisionEnter(*c, *collision);
      else if (phase == ContactPhase::Stay) ContactDispatch::CollisionStay(*c, *collision);
      else ContactDispatch::CollisionExit(*c, *collision);
    }
  }
}

}  // namespace

void PhysicsWorld::Impl::Deliver() {
  std::vector<ContactEvent> list = std::move(pendingExits);
  pendingExits.clear();
  for (auto& e : events) list.push_back(std::move(e));
  events.clear();
  for (const ContactEvent& e : list) {
    Collider* a = e.pair.a.get();
    Collider* b = e.pair.b.get();
    if (!a || !b) continue;  // freed: its partner hears nothing
    if (e.phase != ContactPhase::Exit && (Gone(a) || Gone(b))) continue;
    Tell(*a, *b, e.pair, true, e.phase);
    a = e.pair.a.get();
    b = e.pair.b.get();
    if (!a || !b) continue;
    if (e.phase != ContactPhase::Exit && (Gone(a) || Gone(b))) continue;
    Tell(*b, *a, e.pair, false, e.phase);
  }
}

// ---------------------------------------------------------------------------------------
// Ray casts

void MeshGrid::Build(const std::vector<btVector3>& vertices, const std::vector<int>& indices) {
  const int count = static_cast<int>(indices.size() / 3);
  btVector3 high = vertices[0];
  low = vertices[0];
  for (const btVector3& v : vertices) {
    low.setMin(v);
    high.setMax(v);
  }
  // About four cells a triangle, square, at most 1024 along a side.
  const float width = std::max(high.x() - low.x(), 1e-3f), depth = std::max(high.z() - low.z(), 1e-3f);
  columns = rows = 0;
  if (!std::isfinite(width * depth + low.x() + low.z())) return;  // no grid: rays walk the tree
  cell = std::max({std::sqrt(width * depth / (4.0f * std::max(count, 1))), width / 1024, depth / 1024, 1e-3f});
  columns = std::max(1, static_cast<int>(std::ceil(width / cell)));
  rows = std::max(1, static_cast<int>(std::ceil(depth / cell)));
  auto span = [&](int t, int& ax, int& az, int& bx, int& bz) {
    btVector3 lo = vertices[indices[3 * t]], hi = lo;
    for (int k = 1; k < 3; ++k) {
      lo.setMin(vertices[indices[3 * t + k]]);
      hi.setMax(vertices[indices[3 * t + k]]);
    }
    // A triangle with a corner at no finite place is hit by no ray: it goes in no cell.
    if (!Cells(lo, hi, columns * rows, ax, az, bx, bz)) {
      ax = az = 0;
      bx = bz = -1;
    }
  };
  // A long triangle slanting across the grid misses most cells of its bounds: it goes only
  // in those its outline (seen from above) may touch.
  const float slack = cell * 1e-3f;
  auto touches = [&](int t, int x, int z) {
    const float lx = low.x() + x * cell - slack, hx = lx + cell + 2 * slack;
    const float lz = low.z() + z * cell - slack, hz = lz + cell + 2 * slack;
    for (int e = 0; e < 3; ++e) {
      const btVector3& p = vertices[indices[3 * t + e]];
      const btVector3& q = vertices[indices[3 * t + (e + 1) % 3]];
      const float nx = q.z() - p.z(), nz = p.x() - q.x();
      float tmin = 1e30f, tmax = -1e30f;
      for (int k = 0; k < 3; ++k) {
        const btVector3& v = vertices[indices[3 * t + k]];
        const float d = nx * v.x() + nz * v.z();
        tmin = std::min(tmin, d);
        tmax = std::max(tmax, d);
      }
      const float cx = nx * (nx > 0 ? lx : hx) + nz * (nz > 0 ? lz : hz);  // the cell's least
      const float dx = nx * (nx > 0 ? hx : lx) + nz * (nz > 0 ? hz : lz);  // and greatest
      const float margin = (std::abs(nx) + std::abs(nz)) * slack;
      if (dx < tmin - margin || cx > tmax + margin) return false;
    }
    return true;
  };
  std::vector<int> counts(static_cast<size_t>(columns) * rows + 1, 0);
  int ax, az, bx, bz;
  for (int t = 0; t < count; ++t) {
    span(t, ax, az, bx, bz);
    for (int z = az; z <= bz; ++z)
      for (int x = ax; x <= bx; ++x)
        if (touches(t, x, z)) ++counts[z * columns + x];
  }
  starts.assign(counts.size(), 0);
  for (size_t c = 1; c < counts.size(); ++c) starts[c] = starts[c - 1] + counts[c - 1];
  triangles.assign(starts.back(), 0);
  std::vector<int> next(starts.begin(), starts.end() - 1);
  for (int t = 0; t < count; ++t) {
    span(t, ax, az, bx, bz);
    for (int z = az; z <= bz; ++z)
      for (int x = ax; x <= bx; ++x)
        if (touches(t, x, z)) triangles[next[z * columns + x]++] = t;
  }
  bounds.resize(6 * static_cast<size_t>(count));
  for (int t = 0; t < count; ++t) {
    btVector3 lo = vertices[indices[3 * t]], hi = lo;
    for (int k = 1; k < 3; ++k) {
      lo.setMin(vertices[indices[3 * t + k]]);
      hi.setMax(vertices[indices[3 * t + k]]);
    }
    // The test takes a point up to 1e-4 of the triangle's height past an edge.
    const float extent = std::max({hi.x() - lo.x(), hi.y() - lo.y(), hi.z() - lo.z()});
    const float reach = std::max({std::fabs(lo.x()), std::fabs(lo.y()), std::fabs(lo.z()), std::fabs(hi.x()),
                                  std::fabs(hi.y()), std::fabs(hi.z())});
    const float wide = 1e-3f * extent + 1e-5f * reach + 1e-6f;
    for (int k = 0; k < 3; ++k) {
      bounds[6 * t + k] = lo[k] - wide;
      bounds[6 * t + 3 + k] = hi[k] + wide;
    }
  }
  // What a cell holds spans these heights: a ray passing wholly above or below them there
  // meets none of it. An empty cell spans nothing.
  heights.assign(2 * (counts.size() - 1), 0);
  for (size_t c = 0; c + 1 < counts.size(); ++c) {
    float lowest = BT_LARGE_FLOAT, highest = -BT_LARGE_FLOAT;
    for (int k = starts[c]; k < starts[c + 1]; ++k) {
      for (int e = 0; e < 3; ++e) {
        const float y = vertices[indices[3 * triangles[k] + e]].y();
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
      }
    }
    heights[2 * c] = lowest;
    heights[2 * c + 1] = highest;
  }
}

const btTransform& MeshGrid::InverseOf(const btTransform& pose) {
  // Bit for bit the same pose, so the same inverse; a comparison by value would take -0 for 0.
  const auto same = [](const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0; };
  if (!seen || !same(pose.getOrigin(), seenPose.getOrigin()) || !same(pose.getBasis()[0], seenPose.getBasis()[0]) ||
      !same(pose.getBasis()[1], seenPose.getBasis()[1]) || !same(pose.getBasis()[2], seenPose.getBasis()[2])) {
    seenPose = pose;
    seenInverse = pose.inverse();
    seen = true;
  }
  return seenInverse;
}

// Inline: every wheel ray asks it, and only this file does.
inline bool MeshGrid::Cells(const btVector3& from, const btVector3& to, int most, int& x0, int& z0, int& x1, int& z1) const {
  // A cell's bounds are taken a little wide, so a triangle on a border is in both cells.
  if (columns == 0) return false;
  const float slack = cell * 1e-3f;
  // floor((value - origin) / cell) held to [-1, size], without a call to floor: the inputs
  // are finite, so the quotient is a number or an infinity.
  auto index = [&](float value, float origin, int size) {
    const float q = (value - origin) / cell;
    if (!(q > -1.0f)) return -1;
    if (q >= static_cast<float>(size)) return size;
    const int whole = static_cast<int>(q);
    return whole - (static_cast<float>(whole) > q);
  };
  const float lx = std::min(from.x(), to.x()) - slack, hx = std::max(from.x(), to.x()) + slack;
  const float lz = std::min(from.z(), to.z()) - slack, hz = std::max(from.z(), to.z()) + slack;
  if (!std::isfinite(lx + hx + lz + hz)) return false;
  x0 = std::max(index(lx, low.x(), columns), 0);
  x1 = std::min(index(hx, low.x(), columns), columns - 1);
  z0 = std::max(index(lz, low.z(), rows), 0);
  z1 = std::min(index(hz, low.z(), rows), rows - 1);
  if (x0 > x1 || z0 > z1) {  // wholly beside the mesh: no cells, nothing to test
    x0 = z0 = 0;
    x1 = z1 = -1;
    return true;
  }
  return static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) <= most;
}

namespace {

struct RayCollector final : btCollisionWorld::RayResultCallback {
  RayCollector(const RayQuery& q, bool a) : query(q), all(a) { m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ObjectInfo* info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!info) return false;
    if (query.ignoreBody && info->body == query.ignoreBody) return false;
    if (info->trigger && !query.hitTriggers) return false;
    return (info->layers & query.layerMask) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    // A ray that starts inside a shape may be told it hits it at once; that is no hit, and
    // taken as the nearest it would hide everything behind it.
    if (!(result.m_hitFraction > 0)) return m_closestHitFraction;
    const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRecord* collider = PhysicsWorld::Impl::ColliderOf(result.m_collisionObject, child);
    if (!collider || (Layers::Mask(collider->layer) & query.layerMask) == 0) return m_closestHitFraction;
    if (collider->trigger && !query.hitTriggers) return m_closestHitFraction;
    btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                          : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    if (normal.length2() > 0) normal.normalize();
    RayHitRecord hit{static_cast<float>(result.m_hitFraction), collider, FromBt(normal)};
    if (all) {
      hits.push_back(hit);
      return m_closestHitFraction;
    }
    // Ties go to the older collider, as in the sorted list, whatever order the objects come in.
    if (!found || hit.fraction < nearest.fraction ||
        (hit.fraction == nearest.fraction && collider->id < nearest.collider->id)) {
      found = true;
      nearest = hit;
      m_closestHitFraction = result.m_hitFraction;
      m_collisionObject = result.m_collisionObject;
    }
    return m_closestHitFraction;
  }

  // What the collector holds, to go back to.
  struct Held {
    bool found;
    RayHitRecord nearest;
    btScalar closest;
    const btCollisionObject* object;
  };
  Held held() const { return {found, nearest, m_closestHitFraction, m_collisionObject}; }
  void Restore(const Held& h) {
    found = h.found;
    nearest = h.nearest;
    m_closestHitFraction = h.closest;
    m_collisionObject = h.object;
  }

  const RayQuery& query;
  bool all;
  std::vector<RayHitRecord> hits;  // every hit, when all
  bool found = false;              // else the nearest
  RayHitRecord nearest;
};

// At most this many cells of a mesh's grid under a ray, else it walks the mesh's tree.
constexpr int kGridRayCells = 4;
// Rays up to this long (a wheel's) look for the ground first; longer ones rarely fit a grid.
constexpr float kGroundFirstReach = 3.0f;

bool SameNormal(const btVector3& a, const btVector3& b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

// The next float above x, as std::nextafter(x, BT_LARGE_FLOAT) gives it for the fractions that
// come here (x below that), without a call.
inline btScalar NextUp(btScalar x) {
  if (!(x < btScalar(BT_LARGE_FLOAT))) return std::nextafter(x, btScalar(BT_LARGE_FLOAT));  // NaN, huge
  if (x == 0) return std::numeric_limits<btScalar>::denorm_min();
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
  return std::bit_cast<btScalar>(x > 0 ? bits + 1 : bits - 1);
}

// Whether a triangle's (widened) bounds meet the box [low, high]: one that does not cannot be hit
// by a ray inside the box, so it need not be tested.
inline bool Meets(const float* bounds, const btVector3& low, const btVector3& high) {
  return bounds[0] <= high.x() && bounds[3] >= low.x() && bounds[1] <= high.y() && bounds[4] >= low.y() &&
         bounds[2] <= high.z() && bounds[5] >= low.z();
}

// The box round the ray from a to b, widened by `wide`.
inline void RayBox(const btVector3& a, const btVector3& b, float wide, btVector3& low, btVector3& high) {
  low = a;
  low.setMin(b);
  high = a;
  high.setMax(b);
  low -= btVector3(wide, wide, wide);
  high += btVector3(wide, wide, wide);
}

inline float Reach(const btVector3& a, const btVector3& b) {
  return std::max({std::fabs(a.x()), std::fabs(a.y()), std::fabs(a.z()), std::fabs(b.x()), std::fabs(b.y()),
                   std::fabs(b.z())});
}

// Hands each triangle hit nearer than the last one taken to the collector, in the order the
// triangles come, and notes when a triangle is hit exactly as near as the one the collector
// took from this mesh but with another normal: which of those two the mesh's tree gives
// depends on its walk, not on this order.
struct TriangleRay {
  TriangleRay(const btVector3& a, const btVector3& b, const btCollisionObject* o, RayCollector& c)
      : from(a), to(b), object(o), collector(c) {}
  void Test(const btVector3& v0, const btVector3& v1, const btVector3& v2, int triangle) {
    btScalar fraction;
    btVector3 normal;
    if (!RayMeetsTriangle(from, to, v0, v1, v2, limit, fraction, normal)) return;
    if (fraction < cutoff) {
      btCollisionWorld::LocalShapeInfo info;
      info.m_shapePart = 0;
      info.m_triangleIndex = triangle;
      btCollisionWorld::LocalRayResult result(object, &info, normal, fraction);
      cutoff = collector.addSingleResult(result, false);
      if (collector.m_collisionObject == object && collector.m_closestHitFraction == fraction) heldNormal = normal;
    } else if (fraction == cutoff && collector.m_collisionObject == object && !SameNormal(normal, heldNormal)) {
      tie = true;
    }
    // Triangles exactly as near still come, to be told apart.
    limit = NextUp(cutoff);
  }
  btVector3 from, to;
  const btCollisionObject* object;
  RayCollector& collector;
  btScalar limit = 1;  // only triangles hit nearer than this are looked at
  btScalar cutoff = 1;
  btVector3 heldNormal{0, 0, 0};
  bool tie = false;
};

// A ray from a to b in a static mesh's own space, for its grid.
struct LocalRay {
  const ColliderRecord* record = nullptr;  // the mesh, which has a grid
  btVector3 a{0, 0, 0}, b{0, 0, 0};
};

// The ray from `from` to `to` (world space) in the object's own space, when it is a static mesh
// with a grid; false for others.
inline bool ToGrid(const btVector3& from, const btVector3& to, const btCollisionObject* object, LocalRay& ray) {
  const ObjectInfo* info = InfoOf(object);
  const ColliderRecord* record = info ? info->collider : nullptr;
  if (!record || !record->meshGrid || record->shape.get() != object->getCollisionShape()) return false;
  const btTransform& toLocal = record->meshGrid->InverseOf(object->getWorldTransform());
  ray.record = record;
  ray.a = toLocal * from;
  ray.b = toLocal * to;
  return true;
}

// A short ray against a static mesh through its grid, with the tree walk's triangle test.
// False: the ray covers too many cells, wants every hit (a triangle may sit in two cells) or
// meets two triangles at once (the collector is then left as it was), and the caller goes on
// to other ways.
bool RayTestGrid(const LocalRay& ray, const btCollisionObject* object, RayCollector& collector) {
  if (collector.all) return false;
  const ColliderRecord* record = ray.record;
  const MeshGrid& grid = *record->meshGrid;
  const btVector3 &a = ray.a, &b = ray.b;
  int x0, z0, x1, z1;
  if (!grid.Cells(a, b, kGridRayCells, x0, z0, x1, z1)) return false;
  const RayCollector::Held before = collector.held();
  TriangleRay triangles(a, b, object, collector);
  btVector3 low, high;
  RayBox(a, b, 1e-5f * Reach(a, b) + 1e-6f, low, high);
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      const int c = z * grid.columns + x;
      for (int k = grid.starts[c]; k < grid.starts[c + 1]; ++k) {
        const int t = grid.triangles[k];
        if (!Meets(&grid.bounds[6 * t], low, high)) continue;
        const int* corner = &record->meshIndices[3 * t];
        triangles.Test(record->meshVertices[corner[0]], record->meshVertices[corner[1]], record->meshVertices[corner[2]], t);
      }
    }
  }
  if (triangles.tie) {
    collector.Restore(before);
    return false;
  }
  return true;
}

// The nearest of a mesh's triangles along a ray, and whether another one is hit exactly as near
// with another normal: which of two such the mesh's tree would give depends on its walk.
struct NearestTriangle {
  NearestTriangle(const btVector3& a, const btVector3& b, btScalar before) : from(a), to(b), limit(before) {}
  void Test(const btVector3& v0, const btVector3& v1, const btVector3& v2, int triangle) {
    btScalar fraction;
    btVector3 normal;
    if (!RayMeetsTriangle(from, to, v0, v1, v2, limit, fraction, normal)) return;
    if (!(fraction > 0)) return;  // from on the triangle: no hit, as for the collector
    if (!found || fraction < nearest) {
      found = true;
      tie = false;
      nearest = fraction;
      nearestNormal = normal;
      nearestTriangle = triangle;
    } else if (fraction == nearest && !SameNormal(normal, nearestNormal)) {
      tie = true;
    }
    // Only nearer triangles from now on, and those exactly as near, to tell a tie.
    limit = NextUp(nearest);
  }
  btVector3 from, to;
  btScalar limit;  // only triangles hit nearer than this are looked at
  bool found = false, tie = false;
  btScalar nearest = 1;
  btVector3 nearestNormal{0, 0, 0};
  int nearestTriangle = 0;
};

// A ray longer than the grid's box of cells holds (a sensor's, tens of metres) against a static
// mesh: the cells it crosses, in order from its start, skipping those whose triangles all lie
// above or below it there, until the nearest hit lies before the next cell. It gives the hit
// the mesh's own tree gives, with the tree walk's triangle test, starting from the nearest hit so far
// as the tree walk does; false when two triangles tie (the caller walks the tree then), or
// when every hit is wanted.
bool RayMarchGrid(const LocalRay& local, const btCollisionObject* object, RayCollector& collector) {
  if (collector.all) return false;
  const ColliderRecord* record = local.record;
  const MeshGrid& grid = *record->meshGrid;
  if (grid.columns == 0) return false;
  const btVector3 &a = local.a, &b = local.b;
  const btVector3 along = b - a;
  // Cells are filled a little wide; the walk's own rounding stays well inside that.
  const float slack = grid.cell * 1e-3f;
  const float across = std::fabs(along.x()) + std::fabs(along.z());
  const float reach = Reach(a, b);
  const float heightSlack = slack + 1e-5f * reach;
  const float fractionSlack = across > 0 ? (2 * slack + 1e-5f * reach) / across : 0.0f;

  // The part of the ray over the grid.
  const float lowX = grid.low.x(), lowZ = grid.low.z();
  const float highX = lowX + grid.columns * grid.cell, highZ = lowZ + grid.rows * grid.cell;
  float enter = 0, leave = 1;
  const auto clip = [&](float start, float delta, float low, float high) {
    if (delta == 0) return start >= low - slack && start <= high + slack;
    float t0 = (low - slack - start) / delta, t1 = (high + slack - start) / delta;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    return enter <= leave;
  };
  if (!clip(a.x(), along.x(), lowX, highX) || !clip(a.z(), along.z(), lowZ, highZ)) return true;

  NearestTriangle ray(a, b, collector.m_closestHitFraction);
  const auto cellOf = [&](float value, float low, int size) {
    return std::clamp(static_cast<int>(std::floor((value - low) / grid.cell)), 0, size - 1);
  };
  int x = cellOf(a.x() + enter * along.x(), lowX, grid.columns);
  int z = cellOf(a.z() + enter * along.z(), lowZ, grid.rows);
  // Where the ray leaves the current cell across x and across z, and how far apart those
  // crossings are; the sums drift by far less than the cells' slack.
  const int stepX = along.x() > 0 ? 1 : (along.x() < 0 ? -1 : 0);
  const int stepZ = along.z() > 0 ? 1 : (along.z() < 0 ? -1 : 0);
  float nextX = BT_LARGE_FLOAT, nextZ = BT_LARGE_FLOAT, deltaX = 0, deltaZ = 0;
  if (stepX != 0) {
    nextX = (lowX + static_cast<float>(x + (stepX > 0)) * grid.cell - a.x()) / along.x();
    deltaX = grid.cell / std::fabs(along.x());
  }
  if (stepZ != 0) {
    nextZ = (lowZ + static_cast<float>(z + (stepZ > 0)) * grid.cell - a.z()) / along.z();
    deltaZ = grid.cell / std::fabs(along.z());
  }
  float cellEnter = enter;
  while (cellEnter <= ray.limit + fractionSlack) {
    const float cellLeave = std::min({nextX, nextZ, leave});
    const int c = z * grid.columns + x;
    const int first = grid.starts[c], last = grid.starts[c + 1];
    if (first < last) {
      const float t0 = std::max(cellEnter - fractionSlack, 0.0f), t1 = std::min(cellLeave + fractionSlack, 1.0f);
      const float y0 = a.y() + t0 * along.y(), y1 = a.y() + t1 * along.y();
      if (std::max(y0, y1) + heightSlack >= grid.heights[2 * c] && std::min(y0, y1) - heightSlack <= grid.heights[2 * c + 1]) {
        btVector3 low, high;  // round the part of the ray over this cell
        RayBox(a + along * t0, a + along * t1, heightSlack, low, high);
        for (int k = first; k < last; ++k) {
          const int t = grid.triangles[k];
          if (!Meets(&grid.bounds[6 * t], low, high)) continue;
          const int* corner = &record->meshIndices[3 * t];
          ray.Test(record->meshVertices[corner[0]], record->meshVertices[corner[1]], record->meshVertices[corner[2]], t);
        }
      }
    }
    if (cellLeave >= leave) break;
    if (nextX <= nextZ) {
      x += stepX;
      if (x < 0 || x >= grid.columns) break;
      cellEnter = nextX;
      nextX += deltaX;
    } else {
      z += stepZ;
      if (z < 0 || z >= grid.rows) break;
      cellEnter = nextZ;
      nextZ += deltaZ;
    }
  }
  if (ray.tie) return false;
  if (ray.found) {
    btCollisionWorld::LocalShapeInfo shapeInfo;
    shapeInfo.m_shapePart = 0;
    shapeInfo.m_triangleIndex = ray.nearestTriangle;
    btCollisionWorld::LocalRayResult result(object, &shapeInfo, ray.nearestNormal, ray.nearest);
    collector.addSingleResult(result, false);
  }
  return true;
}

// Where a ray from `from` to `to` (world space) enters a box placed at `pose`: the fraction
// along it and the face's normal in world space. A ray that starts inside or misses finds none.
bool RayEntersBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& half,
                  btScalar before, btScalar& fraction, btVector3& normal) {
  const btVector3 a = pose.invXform(from);
  const btVector3 along = pose.getBasis().transpose() * (to - from);
  btScalar enter = 0, exit = before;
  int axis = -1;
  bool inside = true;
  for (int k = 0; k < 3; ++k) {
    if (a[k] < -half[k] || a[k] > half[k]) inside = false;
    if (along[k] == 0) {
      if (a[k] < -half[k] || a[k] > half[k]) return false;
      continue;
    }
    const btScalar inverse = 1 / along[k];
    btScalar t0 = (-half[k] - a[k]) * inverse, t1 = (half[k] - a[k]) * inverse;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = k;
    }
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  if (inside || axis < 0 || !(enter > 0)) return false;
  btVector3 local(0, 0, 0);
  local[axis] = along[axis] > 0 ? -1 : 1;
  normal = pose.getBasis() * local;
  fraction = enter;
  return true;
}

// A box, or a compound made only of boxes, is tested face by face instead of by Bullet's
// general convex cast: the same hits for a fraction of the cost. False: not such a shape.
bool RayTestBoxes(const btVector3& from, const btVector3& to, const btCollisionObject* object, RayCollector& collector) {
  const btCollisionShape* shape = object->getCollisionShape();
  auto report = [&](btScalar fraction, const btVector3& normal, int child) {
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    btCollisionWorld::LocalRayResult result(object, child >= 0 ? &info : nullptr, normal, fraction);
    collector.addSingleResult(result, true);
  };
  btScalar fraction = 0;
  btVector3 normal;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const auto* box = static_cast<const btBoxShape*>(shape);
    if (RayEntersBox(from, to, object->getWorldTransform(), box->getHalfExtentsWithMargin(),
                     collector.m_closestHitFraction, fraction, normal)) {
      report(fraction, normal, -1);
    }
    return true;
  }
  if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  const int count = compound->getNumChildShapes();
  for (int i = 0; i < count; ++i) {
    if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  }
  for (int i = 0; i < count; ++i) {
    const auto* box = static_cast<const btBoxShape*>(compound->getChildShape(i));
    const btTransform pose = object->getWorldTransform() * compound->getChildTransform(i);
    // Every box's own nearest entry: the collector picks among them and breaks ties by age.
    if (RayEntersBox(from, to, pose, box->getHalfExtentsWithMargin(), 1, fraction, normal)) {
      report(fraction, normal, i);
    }
  }
  return true;
}

}  // namespace

namespace {

// A ray from `from` to `to` in world space, with what the bounds tests need.
struct RaySegment {
  btVector3 from, to, inverse;
  unsigned sign[3];

  RaySegment(const btVector3& a, const btVector3& b) : from(a), to(b) {
    const btVector3 along = to - from;
    for (int k = 0; k < 3; ++k) {
      inverse[k] = along[k] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / along[k];
      sign[k] = inverse[k] < 0;
    }
  }
  // Whether the ray meets the box [low, high] before fraction `most`: Bullet's slab test
  // (btRayAabb2 from fraction 0), written out so it stays inline in the walks.
  bool Reaches(const btVector3& low, const btVector3& high, btScalar most) const {
    const btVector3* const bounds[2] = {&low, &high};
    btScalar tmin = (bounds[sign[0]]->x() - from.x()) * inverse.x();
    btScalar tmax = (bounds[1 - sign[0]]->x() - from.x()) * inverse.x();
    const btScalar tymin = (bounds[sign[1]]->y() - from.y()) * inverse.y();
    const btScalar tymax = (bounds[1 - sign[1]]->y() - from.y()) * inverse.y();
    if (tmin > tymax || tymin > tmax) return false;
    if (tymin > tmin) tmin = tymin;
    if (tymax < tmax) tmax = tymax;
    const btScalar tzmin = (bounds[sign[2]]->z() - from.z()) * inverse.z();
    const btScalar tzmax = (bounds[1 - sign[2]]->z() - from.z()) * inverse.z();
    if (tmin > tzmax || tzmin > tmax) return false;
    if (tzmin > tmin) tmin = tzmin;
    if (tzmax < tmax) tmax = tzmax;
    return tmin < most && tmax > 0;
  }
  bool Reaches(const btBroadphaseProxy* proxy, btScalar most) const { return Reaches(proxy->m_aabbMin, proxy->m_aabbMax, most); }
};

// Bullet's own test of one object.
void BulletTest(const RaySegment& ray, btCollisionObject* object, RayCollector& collector) {
  btTransform fromPose = btTransform::getIdentity(), toPose = btTransform::getIdentity();
  fromPose.setOrigin(ray.from);
  toPose.setOrigin(ray.to);
  btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(), object->getWorldTransform(),
                                  collector);
}

// One object against the ray, the way its shape is quickest: boxes face by face, a static
// mesh through its grid (the few cells under a short ray, or the cells a long one crosses),
// anything else through Bullet.
void TestObject(const RaySegment& ray, btCollisionObject* object, RayCollector& collector) {
  if (RayTestBoxes(ray.from, ray.to, object, collector)) return;
  LocalRay local;
  if (ToGrid(ray.from, ray.to, object, local) &&
      (RayTestGrid(local, object, collector) || RayMarchGrid(local, object, collector))) {
    return;
  }
  BulletTest(ray, object, collector);
}

// As Bullet's own test of one object would find it (for a mesh the grid would not take in one box).
void TestObjectAsBullet(const RaySegment& ray, btCollisionObject* object, RayCollector& collector) {
  LocalRay local;
  if (ToGrid(ray.from, ray.to, object, local) && RayMarchGrid(local, object, collector)) return;
  BulletTest(ray, object, collector);
}

// Every object in the world's order, each tested when the ray reaches its broadphase bounds
// before the nearest hit so far. This order is the reference: it decides between equally
// near hits.
void WalkInOrder(const std::vector<btCollisionObject*>& objects, const RaySegment& ray, RayCollector& collector) {
  const int count = static_cast<int>(objects.size());
  for (int i = 0; i < count && collector.m_closestHitFraction > 0; ++i) {
    btCollisionObject* object = objects[i];
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    if (!proxy || !collector.needsCollision(proxy)) continue;
    if (!ray.Reaches(proxy, collector.m_closestHitFraction)) continue;
    TestObject(ray, object, collector);
  }
}

bool HasGrid(const btCollisionObject* object) {
  const ObjectInfo* info = InfoOf(object);
  const ColliderRecord* record = info ? info->collider : nullptr;
  return record && record->meshGrid && record->shape.get() == object->getCollisionShape();
}

// The static collider whose bounds a ray must reach to hit it: its shape's own where it stands
// (placedLow, placedHigh), tighter than the broadphase's, which Bullet widens by its contact
// margin. Null for others.
const ColliderRecord* PlacedBounds(const btCollisionObject* object) {
  const ObjectInfo* info = InfoOf(object);
  const ColliderRecord* record = info ? info->collider : nullptr;
  if (!record || record->body || record->placedShape != object->getCollisionShape()) return nullptr;
  return record;
}

// The nearest hit of WalkInOrder, found sooner. A wheel's or a sensor's ray mostly meets the
// road, a static mesh with a grid: those go first, so the nearest hit is usually known before
// the terrain under the road and the bodies are looked at, and an object whose own bounds the
// ray cannot reach within `slack` of that hit is passed over; it could not have won in order
// either. Testing out of order can only matter between hits that tie, so when an object the
// walk would have tested before the holder of the nearest hit still comes within reach, this
// gives up (false) and the caller walks in order.
bool GroundFirst(const std::vector<btCollisionObject*>& objects, const RaySegment& ray, btScalar slack,
                 RayCollector& collector) {
  static_assert(kDirectRayObjects <= 64, "one bit an object");
  std::uint64_t done = 0, declined = 0;
  int holder = -1;  // the index of the object that holds the nearest hit
  const int count = static_cast<int>(objects.size());
  for (int i = 0; i < count && collector.m_closestHitFraction > 0; ++i) {
    btCollisionObject* object = objects[i];
    if (!HasGrid(object)) continue;
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    if (proxy && collector.needsCollision(proxy)) {
      // The nearest so far can only be farther than in order, so a miss here is a miss there.
      if (ray.Reaches(proxy, collector.m_closestHitFraction)) {
        LocalRay local;
        if (!ToGrid(ray.from, ray.to, object, local) || !RayTestGrid(local, object, collector)) {  // too long, or a tie: in order below
          declined |= std::uint64_t(1) << i;
          continue;
        }
        if (collector.m_collisionObject == object) holder = i;
      }
    }
    done |= std::uint64_t(1) << i;
  }
  for (int i = 0; i < count && collector.m_closestHitFraction > 0; ++i) {
    if (done & (std::uint64_t(1) << i)) continue;
    btCollisionObject* object = objects[i];
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    if (!proxy || !collector.needsCollision(proxy)) continue;
    if (!ray.Reaches(proxy, collector.m_closestHitFraction)) continue;  // as in order
    const ColliderRecord* placed = PlacedBounds(object);
    if (placed && !ray.Reaches(placed->placedLow, placed->placedHigh, collector.m_closestHitFraction + slack)) continue;
    if (holder > i) return false;
    if (declined & (std::uint64_t(1) << i)) {
      TestObjectAsBullet(ray, object, collector);
    } else {
      TestObject(ray, object, collector);
    }
    if (collector.m_collisionObject == object) holder = i;
  }
  return true;
}

// Rounding between a bounds test and a shape's own hit test: a few millimetres, more far from
// the origin.
btScalar RaySlack(const btVector3& from, const btVector3& to, float length) {
  const auto reach = [](const btVector3& v) { return std::max({std::fabs(v.x()), std::fabs(v.y()), std::fabs(v.z())}); };
  return (0.002f + 2e-6f * std::max(reach(from), reach(to))) / length;
}

}  // namespace

std::vector<RayHitRecord> PhysicsWorld::Impl::CastRay(const RayQuery& query, bool all) {
  const float length = std::min(query.maxDistance, 1e6f);
  if (!(length > 0) || !std::isfinite(query.direction.x + query.direction.y + query.direction.z)) return {};
  const RaySegment ray(ToBt(query.origin), ToBt(query.origin + query.direction * length));
  RayCollector collector(query, all);
  if (world->getNumCollisionObjects() > kDirectRayObjects) {
    world->rayTest(ray.from, ray.to, collector);
  } else {
    // A world this small is quicker tested object by object than through the broadphase tree.
    WalkInOrder(RayObjects(query.hitTriggers), ray, collector);
  }
  if (!all) return collector.found ? std::vector<RayHitRecord>{collector.nearest} : std::vector<RayHitRecord>{};
  std::vector<RayHitRecord> hits = std::move(collector.hits);
  std::stable_sort(hits.begin(), hits.end(), [](const RayHitRecord& x, const RayHitRecord& y) {
    return x.fraction != y.fraction ? x.fraction < y.fraction : x.collider->id < y.collider->id;
  });
  return hits;
}

bool PhysicsWorld::Impl::CastNearest(const RayQuery& query, RayHitRecord& nearest,
                                     const std::vector<btCollisionObject*>* near) {
  const float length = std::min(query.maxDistance, 1e6f);
  if (!(length > 0) || !std::isfinite(query.direction.x + query.direction.y + query.direction.z)) return false;
  const RaySegment ray(ToBt(query.origin), ToBt(query.origin + query.direction * length));
  RayCollector collector(query, false);
  if (world->getNumCollisionObjects() > kDirectRayObjects) {
    world->rayTest(ray.from, ray.to, collector);
    if (collector.found) nearest = collector.nearest;
    return collector.found;
  }
  const std::vector<btCollisionObject*>& objects = near && !query.hitTriggers ? *near : RayObjects(query.hitTriggers);
  if (length > kGroundFirstReach) {
    WalkInOrder(objects, ray, collector);
  } else if (!GroundFirst(objects, ray, RaySlack(ray.from, ray.to, length), collector)) {
    RayCollector inOrder(query, false);
    WalkInOrder(objects, ray, inOrder);
    if (inOrder.found) nearest = inOrder.nearest;
    return inOrder.found;
  }
  if (collector.found) nearest = collector.nearest;
  return collector.found;
}

bool PhysicsWorld::Impl::NearObjects(const btVector3& low, const btVector3& high, std::vector<btCollisionObject*>& out) {
  if (world->getNumCollisionObjects() > kDirectRayObjects) return false;
  out.clear();
  for (btCollisionObject* object : RayObjects(false)) {
    const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    if (!proxy || proxy->m_aabbMin.x() > high.x() || proxy->m_aabbMax.x() < low.x() || proxy->m_aabbMin.y() > high.y() ||
        proxy->m_aabbMax.y() < low.y() || proxy->m_aabbMin.z() > high.z() || proxy->m_aabbMax.z() < low.z()) {
      continue;
    }
    out.push_back(object);
  }
  return true;
}

const std::vector<btCollisionObject*>& PhysicsWorld::Impl::RayObjects(bool hitTriggers) {
  if (rayObjectRevision != objectRevision) {
    const btCollisionObjectArray& objects = world->getCollisionObjectArray();
    rayObjects.clear();
    for (int i = 0; i < objects.size(); ++i) rayObjects.push_back(objects[i]);
    // A ray that skips triggers never needs to look at one: those are most of a race's objects.
    solidRayObjects.clear();
    for (btCollisionObject* object : rayObjects) {
      const ObjectInfo* info = InfoOf(object);
      if (info && !info->trigger) solidRayObjects.push_back(object);
    }
    rayObjectRevision = objectRevision;
  }
  return hitTriggers ? rayObjects : solidRayObjects;
}

RaycastHit PhysicsWorld::Impl::ToHit(const RayQuery& query, const RayHitRecord& hit) const {
  const float length = std::min(query.maxDistance, 1e6f);
  RaycastHit out;
  out.collider = hit.collider->collider;
  out.object = &out.collider->object();
  out.rigidbody = hit.collider->body ? hit.collider->body->rigidbody : nullptr;
  out.distance = hit.fraction * length;
  out.point = query.origin + query.direction * out.distance;
  out.normal = hit.normal;
  return out;
}

// ---------------------------------------------------------------------------------------
// The public face

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(*this, scene)) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Of(Scene& scene) { return scene.system<PhysicsWorld>(); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  impl_->gravity = gravity;
  impl_->world->setGravity(ToBt(gravity));
  for (auto& b : impl_->bodies) {
    if (b->body) impl_->ApplyBodySettings(*b);
  }
}

void PhysicsWorld::StepPhysics(float step) { impl_->Step(step); }

void PhysicsWorld::DeliverContacts() { impl_->Deliver(); }

void PhysicsWorld::Sync() { impl_->Sync(false); }

void PhysicsWorld::CatchUp() { impl_->SyncMoved(); }

const BodyRecord* PhysicsWorld::RecordOf(const Rigidbody* body) const {
  return body && body->record_ && body->record_->world == impl_.get() ? body->record_ : nullptr;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                unsigned layerMask, bool hitTriggers, const Rigidbody* ignoreBody) {
  const float length = glm::length(direction);
  if (!(length > 0)) return std::nullopt;
  impl_->SyncMoved();
  RayQuery query{origin, direction / length, maxDistance, layerMask, hitTriggers,
                 RecordOf(ignoreBody)};
  RayHitRecord hit;
  if (!impl_->CastNearest(query, hit)) return std::nullopt;
  return impl_->ToHit(query, hit);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 unsigned layerMask, bool hitTriggers, const Rigidbody* ignoreBody) {
  const float length = glm::length(direction);
  if (!(length > 0)) return {};
  impl_->SyncMoved();
  RayQuery query{origin, direction / length, maxDistance, layerMask, hitTriggers,
                 RecordOf(ignoreBody)};
  std::vector<RaycastHit> out;
  for (const RayHitRecord& hit : impl_->CastRay(query, true)) out.push_back(impl_->ToHit(query, hit));
  return out;
}

void PhysicsWorld::Register(Collider& collider) {
  if (!collider.record_) collider.record_ = impl_->Add(collider);
}

void PhysicsWorld::Unregister(Collider& collider) {
  if (collider.record_) impl_->Remove(collider.record_);
}

void PhysicsWorld::Register(WheelCollider& wheel) {
  if (wheel.world_) return;
  wheel.world_ = this;
  impl_->wheels.push_back(&wheel);
  ++impl_->bodyRevision;
}

void PhysicsWorld::Unregister(WheelCollider& wheel) {
  if (wheel.world_ != this) return;
  std::erase(impl_->wheels, &wheel);
  ++impl_->bodyRevision;
  wheel.world_ = nullptr;
}

void PhysicsWorld::Register(Rigidbody& body) {
  if (!body.record_) body.record_ = impl_->Add(body);
}

void PhysicsWorld::Unregister(Rigidbody& body) {
  if (body.record_) impl_->Remove(body.record_);
}

}  // namespace engine
