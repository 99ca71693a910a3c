// libFuzzer entry over the WAV loader. Sound is started once on OpenAL Soft's silent "null"
// device, from a scratch library of eleven tiny WAV files, so no audio device is needed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSound.h"
#include "SoundMngr.h"

// A 16-bit mono WAV file of four silent samples.
static void WriteTinyWav(const std::string& path) {
  static const unsigned char kWav[] = {'R', 'I', 'F',  'F',  44, 0, 0, 0, 'W', 'A', 'V', 'E',  'f',
                                       'm', 't', ' ',  16,   0,  0, 0, 1, 0,   1,   0,   0x22, 0x56,
                                       0,   0,   0x44, 0xac, 0,  0, 2, 0, 16,  0,   'd', 'a',  't',
                                       'a', 8,   0,    0,    0,  0, 0, 0, 0,   0,   0,   0,    0};
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(kWav, 1, sizeof(kWav), f);
  std::fclose(f);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  char folder[] = "/tmp/ferrovane-fuzz-sound-XXXXXX";
  if (!mkdtemp(folder)) return 0;
  const std::string lib = std::string(folder) + "/";
  const std::string wavData = lib + "WavData";
  mkdir(wavData.c_str(), 0755);
  for (int b = 0; b < SND_BUFFER_CNT; b++) WriteTinyWav(lib + gSndFileName[b]);
  InitSoundMngr(lib.c_str());
  for (int b = 0; b < SND_BUFFER_CNT; b++) unlink((lib + gSndFileName[b]).c_str());
  rmdir(wavData.c_str());
  rmdir(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSoundData(data, size);
  return 0;
}
