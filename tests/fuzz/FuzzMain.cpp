// One libFuzzer target: OMNIBUS_FUZZ_ENTRY names the loader it feeds (see FuzzTargets.h).

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::OMNIBUS_FUZZ_ENTRY(data, size); }
