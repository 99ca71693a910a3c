// The fuzz body over the XML scanner and the value parsers, shared by the libFuzzer target
// and the unit test that replays the seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// Feeds data through the scanner and the value parsers; returns the number of tokens seen.
int FuzzXMLData(const uint8_t* data, size_t size);
