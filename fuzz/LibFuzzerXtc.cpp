// libFuzzer entry over the XTrackCAD plan reader.
#include "FuzzXtc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzXtcData(data, size);
  return 0;
}
