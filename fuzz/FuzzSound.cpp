// WAV file images from arbitrary bytes through the loader the program uses for its sounds.
// Without started sound only the chunk walk runs. The loader keeps no tables (one scratch
// buffer per input), so no input reaches a deliberate stop of the program.
#include "FuzzSound.h"

#include <AL/al.h>

#include "SoundMngr.h"

int FuzzSoundData(const uint8_t* data, size_t size) {
  const int whole = SoundWavImageIsWhole(data, size);
  if (!SoundIsStarted()) return 0;
  ALuint scratch = 0;
  alGetError();
  alGenBuffers(1, &scratch);
  if (alGetError() != AL_NO_ERROR) return 0;
  const int loaded = SoundLoadWavImage(scratch, "fuzz.wav", data, size);
  alDeleteBuffers(1, &scratch);
  alGetError();
  // The loader never accepts what the chunk walk rejects.
  if (loaded && !whole) __builtin_trap();
  return loaded;
}
