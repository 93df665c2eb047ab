#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine {

// Reads Wavefront OBJ text: positions (optionally with a colour, "v x y z r g b"), texture
// coordinates, normals and polygon faces (split into fans). Models are authored with a right-handed convention, so x is mirrored
// on the way in and the winding turned to keep faces outwards. Groups, smoothing and
// material names are ignored; a model draws with the renderer's materials.
class ObjParser {
 public:
  struct Result {
    std::shared_ptr<Mesh> mesh;  // nullptr when the text is broken
    std::string error;           // "line 12: face index 9 is not one of the 8 positions"
  };

  static Result Parse(std::string_view text, std::string name);
};

}  // namespace engine
