// libFuzzer entry over the XML scanner and value parsers.
#include <cstddef>
#include <cstdint>

#include "FuzzXML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzXMLData(data, size);
  return 0;
}
