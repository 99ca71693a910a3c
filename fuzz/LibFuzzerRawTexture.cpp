// libFuzzer entry over the raw texture reader.
#include "FuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRawTextureData(data, size);
  return 0;
}
