#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Reads the JSON our tools write, quickly: objects, arrays, numbers, true, false, null and
// strings of ASCII bytes with escapes (other characters come escaped, "\u00e9"). The document comes
// out exactly as the full parser would build it (non-negative whole numbers unsigned, negative
// ones signed, the rest doubles, correctly rounded; the last of two equal keys wins). Anything
// else (a byte past ASCII in a string, a lone surrogate, a whole number too big for 64 bits,
// nesting deeper than `maxDepth`, any error) is not taken: false, and the caller reads the text
// with the full parser, which also says what is wrong and where.
bool ReadPlainJson(std::string_view text, nlohmann::json& out, std::size_t maxDepth);

}  // namespace engine
