// SoundMngr: WAV loading into OpenAL buffers, the ten sources and their setters.
// Rules:
// - Everything happens only while ALUT is started (gSndStarted). When alutInit fails the
//   module prints one "WARNING:" line and every later call returns at once.
// - A WAV file is read whole into one fixed buffer of SND_FILE_MAX bytes, then decoded from
//   memory by ALUT. ALUT's memory reader does not keep track of how much of the image is left,
//   so it reads past the end of a chunk list that is cut short; every image is therefore first
//   walked here (SoundWavImageIsWhole): its chunks up to the first "data" chunk must lie inside
//   the image, or the file fails to load.
// - Gains are held within gSndGainMin..gSndGainMax and engine pitches within
//   gTrainPitchMin..gTrainPitchMax (a value that is not a number gives the minimum). Source,
//   engine and buffer numbers outside their tables are ignored.
// - Pause mutes through each source's AL_MAX_GAIN; gSndSourceMaxGain keeps the gain each
//   source returns to, so a source muted on its own stays muted after the pause.
// Costs: loading reads each file once; every setter is one or two OpenAL calls.
#include "SoundMngr.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "OSFileMngr.h"

static_assert(std::is_same<ALuint, uint32_t>::value, "OpenAL names are stored as uint32_t");

uint32_t gSndBuffer[SND_BUFFER_CNT];
uint32_t gSndSource[SND_SOURCE_CNT];
float gSndSourceMaxGain[SND_SOURCE_CNT];

const char* const gSndFileName[SND_BUFFER_CNT] = {
    "WavData/Engine1_Loop.wav",   "WavData/Engine2_Loop.wav",     "WavData/WhistleShort.wav",
    "WavData/WhistleLong.wav",    "WavData/TootShort.wav",        "WavData/TootLong.wav",
    "WavData/TrainCars_Loop.wav", "WavData/FlyingSound_Loop.wav", "WavData/BellLoop.wav",
    "WavData/Crash.wav",          "WavData/Turnout.wav"};

static const ALfloat SourcePos[3] = {0.0f, 0.0f, 0.0f};
static const ALfloat SourceVel[3] = {0.0f, 0.0f, 0.0f};
static const ALfloat ListenerPos[3] = {1.0f, 0.0f, 0.0f};
static const ALfloat ListenerVel[3] = {0.0f, 0.0f, 0.0f};
static const ALfloat ListenerOri[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};  // at, then up

// How each source is set up at start-up.
struct SoundSourceSetup {
  int32_t setUp;   // 0: left alone
  int32_t buffer;  // buffer number, -1 for none
  float pitch;
  float gain;
  int32_t looping;
  int32_t playAtStart;  // started by InitSoundMngr
};

static const SoundSourceSetup gSndSourceSetup[SND_SOURCE_CNT] = {
    {1, SND_BUF_DIESEL, 0.15f, 0.0f, 1, 1},       // engine of train 0
    {1, SND_BUF_STEAM, 0.15f, 0.0f, 1, 1},        // engine of train 1
    {1, SND_BUF_DIESEL, 0.15f, 0.0f, 1, 1},       // engine of train 2
    {1, SND_BUF_TRAIN_CARS, 1.0f, 0.0f, 1, 1},    // rolling stock
    {0, -1, 1.0f, 0.0f, 0, 0},                    // unused
    {0, -1, 1.0f, 0.0f, 0, 0},                    // unused
    {1, SND_BUF_WHISTLE_LONG, 1.0f, 0.0f, 0, 0},  // whistle and horn
    {1, SND_BUF_FLYING, 1.0f, 0.5f, 1, 0},        // helicopter
    {1, SND_BUF_BELL, 1.0f, 0.0f, 1, 1},          // bell
    {1, -1, 1.0f, 1.0f, 0, 0},                    // one-shots
};

static int gSndStarted = 0;
static int gSndExitRegistered = 0;
static uint8_t gSndFileBytes[SND_FILE_MAX];

// ---------------------------------------------------------------------------------------------
// Values

static float ClampValue(float v, float lo, float hi) {
  if (!(v > lo)) return lo;  // also a value that is not a number
  if (v > hi) return hi;
  return v;
}

static int IsSource(int source) { return source >= 0 && source < SND_SOURCE_CNT; }
static int IsBuffer(int buffer) { return buffer >= 0 && buffer < SND_BUFFER_CNT; }
static int IsEngine(int train) { return train >= 0 && train < SND_ENGINE_CNT; }

static ALint BufferName(int buffer) {
  return IsBuffer(buffer) ? static_cast<ALint>(gSndBuffer[buffer]) : 0;
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

int SoundIsStarted() { return gSndStarted; }

void InitSoundMngr(const char* libPath) {
  if (gSndStarted) return;
  std::memset(gSndBuffer, 0, sizeof(gSndBuffer));
  std::memset(gSndSource, 0, sizeof(gSndSource));
  std::memset(gSndSourceMaxGain, 0, sizeof(gSndSourceMaxGain));
  if (!alutInit(nullptr, nullptr)) {
    std::printf("WARNING: Could not start sound (%s). Running without sound.\n",
                alutGetErrorString(alutGetError()));
    return;
  }
  gSndStarted = 1;
  alGetError();
  if (!SoundLoadData(libPath)) {
    std::printf("SoundLoadData failed to initialize\n");
    return;
  }
  for (int s = 0; s < SND_SOURCE_CNT; s++) gSndSourceMaxGain[s] = 1.0f;
  alListenerfv(AL_POSITION, ListenerPos);
  alListenerfv(AL_VELOCITY, ListenerVel);
  alListenerfv(AL_ORIENTATION, ListenerOri);
  if (!gSndExitRegistered) {
    std::atexit(KillALData);
    gSndExitRegistered = 1;
  }
  for (int s = 0; s < SND_SOURCE_CNT; s++) {
    if (gSndSourceSetup[s].setUp && gSndSourceSetup[s].playAtStart) alSourcePlay(gSndSource[s]);
  }
}

int SoundLoadData(const char* libPath) {
  if (!gSndStarted) return 0;
  alGenBuffers(SND_BUFFER_CNT, gSndBuffer);
  alGenSources(SND_SOURCE_CNT, gSndSource);
  if (alGetError() != AL_NO_ERROR) return 0;
  for (int b = 0; b < SND_BUFFER_CNT; b++) {
    if (!SoundLoadWav(libPath, b, gSndFileName[b])) return 0;
  }
  for (int s = 0; s < SND_SOURCE_CNT; s++) {
    const SoundSourceSetup* su = &gSndSourceSetup[s];
    if (!su->setUp) continue;
    const ALuint src = gSndSource[s];
    alSourcei(src, AL_BUFFER, BufferName(su->buffer));
    alSourcef(src, AL_PITCH, su->pitch);
    alSourcef(src, AL_GAIN, su->gain);
    alSourcefv(src, AL_POSITION, SourcePos);
    alSourcefv(src, AL_VELOCITY, SourceVel);
    alSourcei(src, AL_LOOPING, su->looping ? AL_TRUE : AL_FALSE);
  }
  alSourcef(gSndSource[SND_SRC_TEMP], AL_MAX_GAIN, 0.1f);
  alSourcef(gSndSource[SND_SRC_TEMP], AL_MAX_GAIN, 1.0f);
  return 1;
}

void KillALData() {
  if (!gSndStarted) return;
  // Sources first: OpenAL refuses to delete a buffer that a source still holds.
  alSourceStopv(SND_SOURCE_CNT, gSndSource);
  alDeleteSources(SND_SOURCE_CNT, gSndSource);
  alDeleteBuffers(SND_BUFFER_CNT, gSndBuffer);
  alGetError();
  alutExit();
  std::memset(gSndBuffer, 0, sizeof(gSndBuffer));
  std::memset(gSndSource, 0, sizeof(gSndSource));
  gSndStarted = 0;
}

// ---------------------------------------------------------------------------------------------
// WAV files

static uint32_t ReadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int SoundWavImageIsWhole(const uint8_t* data, size_t size) {
  if (!data || size < 12) return 0;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return 0;
  size_t at = 12;
  while (size - at >= 8) {
    const size_t body = ReadLE32(data + at + 4);
    const size_t left = size - at - 8;
    if (std::memcmp(data + at, "data", 4) == 0) return body <= left ? 1 : 0;
    // Any other chunk is followed by its pad byte when its size is odd.
    const size_t padded = body + (body & 1u);
    if (padded > left) return 0;
    at += 8 + padded;
  }
  return 0;
}

int SoundLoadWavImage(uint32_t alBuffer, const char* name, const uint8_t* data, size_t size) {
  if (!gSndStarted) return 0;
  if (!name) name = "";
  alGetError();  // ALUT refuses to decode while an older error is pending
  ALenum format = 0;
  ALsizei dataSize = 0;
  ALfloat frequency = 0.0f;
  void* samples = nullptr;
  if (SoundWavImageIsWhole(data, size) && size <= SND_FILE_MAX) {
    samples = alutLoadMemoryFromFileImage(data, static_cast<ALsizei>(size), &format, &dataSize,
                                          &frequency);
  }
  alutGetError();
  if (alGetError() != AL_NO_ERROR || !samples) {
    std::free(samples);
    std::printf("SoundLoadWav() failed to load '%s'\n", name);
    return 0;
  }
  // A rate OpenAL cannot take becomes 0, which it refuses.
  const ALsizei rate =
      (frequency >= 1.0f && frequency < 2.0e9f) ? static_cast<ALsizei>(frequency + 0.5f) : 0;
  alBufferData(alBuffer, format, samples, dataSize, rate);
  if (alGetError() != AL_NO_ERROR) {
    std::free(samples);
    std::printf("SoundLoadWav() failed to buffer '%s'\n", name);
    return 0;
  }
  std::free(samples);
  if (alGetError() != AL_NO_ERROR) {
    std::printf("SoundLoadWav() failed to unload '%s'\n", name);
    return 0;
  }
  return 1;
}

int SoundLoadWav(const char* libPath, int buffer, const char* name) {
  if (!gSndStarted || !IsBuffer(buffer)) return 0;
  if (!name) name = "";
  char path[FILE_PATH_MAX];
  const int n = std::snprintf(path, sizeof(path), "%s%s", libPath ? libPath : "", name);
  size_t size = 0;
  FILE* f = (n > 0 && n < static_cast<int>(sizeof(path))) ? std::fopen(path, "rb") : nullptr;
  if (f) {
    // One byte more than the buffer holds tells a file that is too large.
    size = std::fread(gSndFileBytes, 1, sizeof(gSndFileBytes), f);
    const int tooLarge = size == sizeof(gSndFileBytes) && std::fgetc(f) != EOF;
    const int failed = std::ferror(f);
    std::fclose(f);
    if (tooLarge || failed) f = nullptr;
  }
  if (!f) {
    std::printf("SoundLoadWav() failed to load '%s'\n", name);
    return 0;
  }
  return SoundLoadWavImage(gSndBuffer[buffer], name, gSndFileBytes, size);
}

// ---------------------------------------------------------------------------------------------
// Setters and playing

void SoundSetEngineLoopSpecs(int train, float p, float g) {
  if (!gSndStarted || !IsEngine(train)) return;
  alSourcef(gSndSource[train], AL_PITCH,
            ClampValue(p * gTrainPitchMax, gTrainPitchMin, gTrainPitchMax));
  alSourcef(gSndSource[train], AL_GAIN, ClampValue(g, gSndGainMin, gSndGainMax));
}

static void SoundSetGain(int source, float g) {
  if (!gSndStarted) return;
  alSourcef(gSndSource[source], AL_GAIN, ClampValue(g, gSndGainMin, gSndGainMax));
}

void SoundSetTrackLoopSpecs(float g) { SoundSetGain(SND_SRC_TRACK, g); }
void SoundSetBellLoopSpecs(float g) { SoundSetGain(SND_SRC_BELL, g); }
void SoundSetWhistleSpecs(float g) { SoundSetGain(SND_SRC_WHISTLE, g); }

// Stops the source, gives it the buffer and plays it from the start.
static void SoundRestartWith(int source, int buffer) {
  if (!gSndStarted || !IsBuffer(buffer)) return;
  alSourceStop(gSndSource[source]);
  alSourcei(gSndSource[source], AL_BUFFER, BufferName(buffer));
  alSourcePlay(gSndSource[source]);
}

void SoundSetEngineBuffer(int train, int buffer) {
  if (IsEngine(train)) SoundRestartWith(train, buffer);
}

void SoundPlayWhistle(int buffer, int isShort) {
  (void)isShort;  // the buffer already says which
  SoundRestartWith(SND_SRC_WHISTLE, buffer);
}

// Stopping first is what lets a new one-shot replace one that still plays: OpenAL does not
// change the buffer of a playing source.
void SoundPlayTemp(int buffer) { SoundRestartWith(SND_SRC_TEMP, buffer); }

void SoundPlayHeliLoop(int on) {
  if (!gSndStarted) return;
  if (on) {
    alSourcePlay(gSndSource[SND_SRC_HELI]);
  } else {
    alSourceStop(gSndSource[SND_SRC_HELI]);
  }
}

void SoundMuteToggle(int source) {
  if (!IsSource(source)) return;
  gSndSourceMaxGain[source] = gSndSourceMaxGain[source] < 0.5f ? 1.0f : 0.0f;
  if (gSndStarted) alSourcef(gSndSource[source], AL_MAX_GAIN, gSndSourceMaxGain[source]);
}

void SoundMuteAll(int mute) {
  if (!gSndStarted) return;
  for (int s = 0; s < SND_SOURCE_CNT; s++) {
    alSourcef(gSndSource[s], AL_MAX_GAIN, mute ? 0.0f : gSndSourceMaxGain[s]);
  }
}
