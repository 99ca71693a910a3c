// Fuzz body of the track configuration reader, shared by the libFuzzer target and the unit
// test that replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// Builds a small network with turnouts, then reads data as its TrackConfig file. Returns the
// parse result.
int FuzzTrackConfigData(const uint8_t* data, size_t size);
