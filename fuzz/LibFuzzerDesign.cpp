// libFuzzer entry of the design file reader.
#include "FuzzDesign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDesignData(data, size);
  return 0;
}
