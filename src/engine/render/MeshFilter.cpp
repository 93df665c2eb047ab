/*
 * Exposes the filter's mesh to reflection under the key "mesh".
 */
#include "engine/render/MeshFilter.h"

namespace engine {

void MeshFilter::Describe(TypeBuilder<MeshFilter>& type) { type.Field("mesh", &MeshFilter::mesh); }

}  // namespace engine
