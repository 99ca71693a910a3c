// Fuzz body of the scenery configuration reader and the terrain calls, shared by the
// libFuzzer target and the unit test that replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// The first 16 bytes (when present) give the terrain: rows, columns (each byte taken modulo
// 64), grid size, and a probe point; the heights come from the bytes that follow, and the rest of
// the data is read as a SceneryConfig file. Returns the parse result.
int FuzzSceneryData(const uint8_t* data, size_t size);
