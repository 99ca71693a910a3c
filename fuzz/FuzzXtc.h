// Fuzz body of the XTrackCAD plan reader, shared by the libFuzzer target and the unit test
// that replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads data as an XTrackCAD plan (the bytes as given, not terminated) and checks the rules
// of the reader's tables afterwards. Returns the read result (1 or 0). Traps when the tables
// break a rule.
int FuzzXtcData(const uint8_t* data, size_t size);
