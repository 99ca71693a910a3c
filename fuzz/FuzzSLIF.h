// Fuzz body of the track plan reader, shared by the libFuzzer target and the unit test that
// replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads data as a track plan (network, turnouts and terrain), then builds the track
// geometry. Returns the parse result; -1 when the input asks for a terrain larger than the
// harness allows (a grid that must stop the program is covered by its own tests).
int FuzzSLIFData(const uint8_t* data, size_t size);
