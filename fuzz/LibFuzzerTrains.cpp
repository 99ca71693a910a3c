// libFuzzer entry over the train-car configuration reader.
#include "FuzzTrains.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzTrainCarConfigData(data, size);
  return 0;
}
