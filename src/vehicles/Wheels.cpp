/*
 * Turns what a wheel stands on into skid sound, particles, skid marks and a penalty flag. OnStart
 * gathers the references and makes the particle children once. Each OnUpdate then reads the ground
 * hit, matches it against the surface manager's two tables and ends with Emission, which acts on
 * the state that ApplySurface copied from the matching rows. Physics materials are matched before
 * terrain layers, so where both match, the terrain row has the last word.
 */
#include "vehicles/Wheels.h"

#include <cmath>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/ParticleEmitter.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"

namespace {

// Materials copied at run time carry this suffix; the table names the shared material.
std::string WithoutInstanceSuffix(std::string name) {
  static const std::string kSuffix = " (Instance)";
  // The search starts again after each erase, so repeated suffixes all go: "Ice (Instance)
  // (Instance)" loses 11 characters twice and ends as "Ice".
  for (size_t at = name.find(kSuffix); at != std::string::npos; at = name.find(kSuffix)) name.erase(at, kSuffix.size());
  return name;
}

std::string CloneName(const engine::Template& particle) { return particle.objectName() + "(Clone)"; }

// Whether `name` is CloneName(particle), without building it.
bool IsCloneOf(const std::string& name, const engine::Template& particle) {
  static constexpr std::string_view kClone = "(Clone)";
  const std::string& base = particle.objectName();
  // The length test comes first so that both compares stay inside the name and together cover all
  // of it: for "Dust" only the 4 + 7 characters of "Dust(Clone)" pass.
  return name.size() == base.size() + kClone.size() && name.compare(0, base.size(), base) == 0 &&
         name.compare(base.size(), kClone.size(), kClone) == 0;
}

}  // namespace

// wheelHit and the private ground caches are not registered, since OnUpdate fills them itself.
void Wheels::Describe(engine::TypeBuilder<Wheels>& type) {
  type.Field("surfaceManager", &Wheels::surfaceManager);
  type.Field("currentTexture", &Wheels::currentTexture);
  type.Field("currentPhysicMaterial", &Wheels::currentPhysicMaterial);
  type.Field("wheelCollider", &Wheels::wheelCollider);
  type.Field("skidmarks", &Wheels::skidmarks);
  type.Field("lastSkid", &Wheels::lastSkid);
  type.Field("terrain", &Wheels::terrain);
  type.Field("splatPrototypes", &Wheels::splatPrototypes);
  type.Field("skidAudioSource", &Wheels::skidAudioSource);
  type.Field("shouldEmit", &Wheels::shouldEmit);
  type.Field("wheelOnPenaltySurface", &Wheels::wheelOnPenaltySurface);
  type.Field("particleToEmit", &Wheels::particleToEmit);
  type.Field("useSkidmarks", &Wheels::useSkidmarks);
  type.Field("wheelParticleChildren", &Wheels::wheelParticleChildren);
}

void Wheels::SetupWheelCollider(float mass, float spring, float damper) {
  // Finds the collider itself, so it does not depend on OnStart having run.
  if (!wheelCollider) wheelCollider = object().GetComponent<engine::WheelCollider>();
  if (!wheelCollider) return;
  // Copied, changed and written back whole, so whatever else the spring holds keeps its value.
  engine::JointSpring suspension = wheelCollider->suspensionSpring;
  suspension.spring = spring;
  suspension.damper = damper;
  wheelCollider->suspensionSpring = suspension;
  wheelCollider->mass = mass;
  wheelCollider->wheelDampingRate = 1;
}

int Wheels::GetTerrainTexture(const engine::Vec3& worldPos) const {
  // Without a terrain the answer is 0, which is also a real layer index, so a caller that must
  // tell them apart checks terrain first, as OnUpdate does.
  return terrain ? terrain->GetDominantLayer(worldPos) : 0;
}

std::vector<float> Wheels::GetTextureMix(const engine::Vec3& worldPos) const {
  return terrain ? terrain->GetTextureWeights(worldPos) : std::vector<float>{};
}

void Wheels::OnStart() {
  SurfaceManager* manager = scene().FindComponent<SurfaceManager>();
  if (!manager) return;
  surfaceManager = manager;

  // A collider that is already assigned wins. The marks and the audio source below work the other
  // way round: a lookup that succeeds replaces them, and one that fails leaves the earlier
  // reference.
  if (!wheelCollider) wheelCollider = object().GetComponent<engine::WheelCollider>();
  if (Skidmark* marks = scene().FindComponent<Skidmark>()) skidmarks = marks;
  if (auto* source = object().GetComponent<engine::AudioSource>()) skidAudioSource = source;
  if (skidAudioSource) {
    skidAudioSource->spatialBlend = 1;
    // Looped because OnUpdate keeps the source playing all the time; skids are made audible or
    // silent through the volume alone.
    skidAudioSource->loop = true;
  }

  // Children for both tables are made up front, so ApplySurface only has to find one by name when
  // the ground changes.
  for (const SurfaceManager::TerrainSurface& surface : manager->terrainSurfaceTypes) {
    if (surface.skidParticle) AddParticleChild(*surface.skidParticle);
  }
  for (const SurfaceManager::PhysicMaterialSurface& surface : manager->physicMaterialSurface) {
    if (surface.skidParticle) AddParticleChild(*surface.skidParticle);
  }

  if (engine::Terrain* active = engine::Terrain::Active()) {
    terrain = active;
    // A copy taken once; OnUpdate reads the terrain's own layers instead.
    splatPrototypes = active->layers;
  }
}

void Wheels::AddParticleChild(const engine::Template& particle) {
  const std::string name = CloneName(particle);
  for (const std::string& existing : wheelParticleChildren) {
    if (existing == name) return;  // surfaces sharing a template share the child
  }
  // Parented to this object because ApplySurface searches the object's children for the clone.
  engine::SceneObject* copy =
      scene().Instantiate(particle, transform().position(), engine::Quat(1, 0, 0, 0), &object());
  if (!copy) return;
  // Kept off so that particles come from Emission's single Emit calls, not in a steady stream.
  if (auto* emitter = copy->GetComponent<engine::ParticleEmitter>()) emitter->emitting = false;
  wheelParticleChildren.push_back(name);
}

void Wheels::OnUpdate() {
  if (!surfaceManager) return;
  if (skidAudioSource && !skidAudioSource->isPlaying()) skidAudioSource->Play();

  const bool grounded = wheelCollider && wheelCollider->GetGroundHit(wheelHit);
  // Drops last frame's collider, so the surface checks below and Emission see the wheel as off the
  // ground.
  if (!grounded) wheelHit = engine::WheelHit{};

  // A wheel in the air keeps the surface it had.
  if (wheelHit.collider && wheelHit.collider->material) {
    currentPhysicMaterial = wheelHit.collider->material;
    const std::string& ground = GroundName(*currentPhysicMaterial);
    for (const SurfaceManager::PhysicMaterialSurface& surface : surfaceManager->physicMaterialSurface) {
      // The loop does not stop at a match: if several rows fit, the later one settles the flags.
      if (surface.physicMaterial && surface.physicMaterial->name() == ground) ApplySurface(surface);
    }
  }

  if (terrain) {
    if (wheelHit.collider) {
      const bool onTerrain = OnTerrain(wheelHit.collider.get());
      // Cleared before the lookup, so other ground or a layer index out of range cannot leave the
      // previous layer's name behind.
      currentTexture.clear();
      if (onTerrain) {
        const int layer = GetTerrainTexture(transform().position());
        if (layer >= 0 && layer < terrain->layerCount()) currentTexture = terrain->layers[static_cast<size_t>(layer)];
      }
    }
    for (const SurfaceManager::TerrainSurface& surface : surfaceManager->terrainSurfaceTypes) {
      if (surface.texture == currentTexture) ApplySurface(surface);
    }
  }

  Emission();
}

template <class Surface>
void Wheels::ApplySurface(const Surface& surface) {
  // A matching row is applied again every frame, so the clip is swapped only when it differs;
  // otherwise the sound would restart each time.
  if (surface.skidSound && skidAudioSource && skidAudioSource->clip != surface.skidSound) {
    const bool wasPlaying = skidAudioSource->isPlaying();
    skidAudioSource->clip = surface.skidSound;
    if (wasPlaying) skidAudioSource->Play();
  }
  // A row without a particle leaves the earlier emitter in place, unlike the two flags at the end,
  // which each match overwrites.
  if (surface.skidParticle) {
    for (engine::SceneObject* child : object().children()) {
      if (IsCloneOf(child->name, *surface.skidParticle)) {
        particleToEmit = child->GetComponent<engine::ParticleEmitter>();
        break;
      }
    }
  }
  // Off-road ground needs no slide to emit: a body speed above 5 is enough, and a wheel with no
  // rigidbody above it counts as 0.
  if (surface.surfaceType == SurfaceManager::SurfaceType::OffRoad && skidAudioSource && BodySpeed() > 5) {
    shouldEmit = true;
    skidAudioSource->volume = 0.5f;
  }
  useSkidmarks = surface.allowSkidmark;
  wheelOnPenaltySurface = surface.isPenaltySurface;
}

const std::string& Wheels::GroundName(const engine::PhysicMaterial& material) {
  // A wheel stays on the same ground for many frames: the name is worked out when the
  // material or its name changes.
  if (&material != groundMaterial_.get() || material.name() != groundMaterialName_) {
    // The shared pointer is taken from currentPhysicMaterial because the argument is a plain
    // reference that cannot keep the material alive. The caller must therefore set that field to
    // the same material first.
    groundMaterial_ = currentPhysicMaterial;
    groundMaterialName_ = material.name();
    groundName_ = WithoutInstanceSuffix(material.name());
  }
  return groundName_;
}

bool Wheels::OnTerrain(engine::Collider* ground) {
  // The reference reads empty once its collider is gone, so a new collider at the same
  // address is never taken for the old one.
  if (groundCollider_.get() != ground) {
    groundCollider_ = ground;
    groundIsTerrain_ = dynamic_cast<const engine::TerrainCollider*>(ground) != nullptr;
  }
  return groundIsTerrain_;
}

float Wheels::BodySpeed() const {
  const engine::Rigidbody* body = object().GetComponentInParent<engine::Rigidbody>();
  return body ? glm::length(body->velocity()) : 0;
}

void Wheels::Emission() {
  const bool grounded = wheelHit.collider != nullptr;
  if (shouldEmit && grounded) {
    if (particleToEmit) particleToEmit->Emit(1);
    if (Skidmark* marks = skidmarks.get()) {
      // Laid where the tyre will be after this step, so the mark does not trail behind it.
      const engine::Rigidbody* body = object().GetComponentInParent<engine::Rigidbody>();
      const engine::Vec3 ahead = body ? body->velocity() * engine::Time::kPhysicsStep : engine::Vec3(0);
      // The returned section goes back in on the next frame, which joins the two. On ground that
      // takes no marks, -1 breaks the chain.
      lastSkid = useSkidmarks ? marks->AddSkidMark(wheelHit.point + ahead, wheelHit.normal, 0.5f, lastSkid) : -1;
    }
    if (skidAudioSource) {
      // Magnitudes are added, so the direction of the slip does not matter: -0.3 sideways and 0.2
      // forward give 0.3 + 0.2 + 0.5 = 1.
      skidAudioSource->volume = std::fabs(wheelHit.sidewaysSlip) + std::fabs(wheelHit.forwardSlip) + 0.5f;
    }
    return;
  }
  lastSkid = -1;
  // Fades by 1 per second and stops at 0, so a skid at 0.8 takes 0.8 s to fall silent.
  if (skidAudioSource) skidAudioSource->volume = std::max(0.0f, skidAudioSource->volume - engine::Time::deltaTime());
}
