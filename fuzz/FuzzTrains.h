// Fuzz body of the train-car configuration reader, shared by the libFuzzer target and the unit
// test that replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// Builds a small network with a turnout (track IDs 1 to 4) on empty train and car tables,
// then reads data as a TrainCarConfig file and runs the trains for a few ticks from their
// throttle speed.
// Returns the parse result. Traps when the trains break a rule of the module afterwards.
int FuzzTrainCarConfigData(const uint8_t* data, size_t size);
