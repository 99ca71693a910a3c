// Fuzz body of the track plan reader, shared by the libFuzzer target and the unit test that
// replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads data as a track plan (network, turnouts and terrain), then builds the track
// geometry. Returns the parse result; -1 when the plan is not read because it could stop the
// program on purpose (a terrain size out of range, a full table) or asks for a terrain larger
// than 200 x 200 points.
int FuzzSLIFData(const uint8_t* data, size_t size);
