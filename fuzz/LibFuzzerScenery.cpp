// libFuzzer entry over the scenery configuration reader and the terrain calls.
#include "FuzzScenery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSceneryData(data, size);
  return 0;
}
