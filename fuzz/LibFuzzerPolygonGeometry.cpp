// libFuzzer entry over the PolygonGeometry reader.
#include "FuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPolygonGeometryData(data, size);
  return 0;
}
