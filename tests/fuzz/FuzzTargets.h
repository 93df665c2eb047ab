#pragma once

#include <cstddef>
#include <cstdint>

// One entry per loader, fed arbitrary bytes: by libFuzzer in the fuzz build, and by the
// everyday suite with the inputs kept in tests/fuzz/ (the seed corpus and every input that
// once crashed). Each must come back, whatever the bytes: a broken file is refused with a
// message, never a crash, a hang or an exception that escapes.
namespace fuzz {

// The bytes as a scene file, loaded into a scene of its own and run for one frame.
int LevelData(const uint8_t* data, size_t size);
// The bytes as a template file, loaded (and so checked whole), then copied into a scene and
// run for one frame.
int Template(const uint8_t* data, size_t size);
// The bytes as a preferences store file: opened, read, written.
int Store(const uint8_t* data, size_t size);
// The bytes as a replay file: read, and when they hold a recording, written and read again.
int Replay(const uint8_t* data, size_t size);

}  // namespace fuzz
