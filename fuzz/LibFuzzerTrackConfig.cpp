// libFuzzer entry over the track configuration reader.
#include "FuzzTrack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzTrackConfigData(data, size);
  return 0;
}
