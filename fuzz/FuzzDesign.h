// Fuzz body of the design file reader, shared by the libFuzzer target and the unit test that
// replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads data as a design file (the bytes as given, not terminated) and, when it reads, writes
// it, reads the text written and evaluates and builds it. Returns the read result (1 or 0).
// Traps when a rule breaks.
int FuzzDesignData(const uint8_t* data, size_t size);
