// The fuzz body of the WAV loader, shared by the libFuzzer target and the unit test that
// replays the seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// Walks data's chunk list and, while sound is started, decodes it into a scratch OpenAL
// buffer that is deleted again. Returns 1 when the data was loaded into the buffer.
int FuzzSoundData(const uint8_t* data, size_t size);
