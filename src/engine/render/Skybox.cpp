/*
 * Registers the sky material with reflection under the name "material".
 */
#include "engine/render/Skybox.h"

namespace engine {

void Skybox::Describe(TypeBuilder<Skybox>& type) { type.Field("material", &Skybox::material); }

}  // namespace engine
