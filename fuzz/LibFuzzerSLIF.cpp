// libFuzzer entry over the track plan reader.
#include "FuzzSLIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSLIFData(data, size);
  return 0;
}
