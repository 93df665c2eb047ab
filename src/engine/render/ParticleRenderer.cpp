/*
 * Turns the live particles of the emitter on the same object into one mesh of camera-facing
 * squares. Each call reads the camera's axes, writes four vertices and two triangles per particle
 * in world space, and replaces the contents of a single mesh kept between calls. The returned
 * pointer is that shared mesh, so a call for a second camera overwrites what the first one got.
 */
#include "engine/render/ParticleRenderer.h"

#include "engine/physics/ParticleEmitter.h"
#include "engine/render/Camera.h"

namespace engine {

void ParticleRenderer::Describe(TypeBuilder<ParticleRenderer>& type) { type.Field("material", &ParticleRenderer::material); }

std::shared_ptr<const Mesh> ParticleRenderer::BuildBillboards(const Camera& camera) {
  const ParticleEmitter* emitter = object().GetComponent<ParticleEmitter>();
  if (!emitter || emitter->particles().empty()) return nullptr;
  if (!mesh_) {
    mesh_ = std::make_shared<Mesh>(object().name + " particles");
    mesh_->MarkDynamic();
  }
  const Mat4 cameraToWorld = camera.cameraToWorldMatrix();
  // The first two columns of the matrix are the camera's x and y axes in world space; normalizing
  // keeps any scale in them from resizing the squares.
  const Vec3 right = glm::normalize(Vec3(cameraToWorld[0]));
  const Vec3 up = glm::normalize(Vec3(cameraToWorld[1]));
  const Vec3 facing = glm::cross(right, up);  // away from the camera
  const size_t count = emitter->particles().size();
  std::vector<Vec3> vertices, normals;
  std::vector<Vec2> uv;
  std::vector<Color> colors;
  std::vector<int> triangles;
  vertices.reserve(count * 4);
  normals.reserve(count * 4);
  uv.reserve(count * 4);
  colors.reserve(count * 4);
  triangles.reserve(count * 6);
  for (const Particle& p : emitter->particles()) {
    const Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
    // Triangle indices count from here: the third particle's corners are vertices 8 to 11.
    const int first = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u});
    uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    for (int k = 0; k < 4; ++k) {
      normals.push_back(-facing);
      colors.push_back(p.color);
    }
    // Wound to face the camera whichever way it looks.
    triangles.insert(triangles.end(), {first, first + 2, first + 1, first, first + 3, first + 2});
  }
  mesh_->SetVertices(std::move(vertices));
  mesh_->SetNormals(std::move(normals));
  mesh_->SetUVs(std::move(uv));
  mesh_->SetColors(std::move(colors));
  mesh_->SetTriangles(std::move(triangles));
  return mesh_;
}

}  // namespace engine
