// SoundMngr: the program's sounds. Eleven WAV files of the library's "WavData/" folder are
// loaded once at start-up into OpenAL buffers and played through ten OpenAL sources: one
// engine loop per train (0 to 2), the rolling-stock loop (3), the whistle and horn (6), the
// helicopter loop (7), the bell loop (8) and one-shot sounds (9); sources 4 and 5 are unused.
// Tables: gSndBuffer (11 names), gSndSource (10 names), gSndSourceMaxGain (10 gains).
// The module holds no simulation logic: the frame loop turns distances and speeds into gains
// and pitch factors and hands them to the setters, which clamp them. Listener and sources stay
// at fixed places. When ALUT cannot start (no audio device) the module says so once and every
// later call does nothing. Called from the main thread only; OpenAL mixes in its own threads.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int SND_BUFFER_CNT = 11;
constexpr int SND_SOURCE_CNT = 10;
constexpr int SND_ENGINE_CNT = 3;  // sources 0 to 2: the engines of trains 0 to 2
// Largest WAV file read, in bytes (about 47 s of 16-bit stereo at 44.1 kHz).
constexpr size_t SND_FILE_MAX = 8u * 1024u * 1024u;

constexpr float gTrainPitchMin = 0.15f;
constexpr float gTrainPitchMax = 2.2f;
constexpr float gSndGainMin = 0.0f;
constexpr float gSndGainMax = 1.0f;

// Buffers by role.
enum SoundBuffer {
  SND_BUF_STEAM = 0,
  SND_BUF_DIESEL = 1,
  SND_BUF_WHISTLE_SHORT = 2,
  SND_BUF_WHISTLE_LONG = 3,
  SND_BUF_TOOT_SHORT = 4,
  SND_BUF_TOOT_LONG = 5,
  SND_BUF_TRAIN_CARS = 6,
  SND_BUF_FLYING = 7,
  SND_BUF_BELL = 8,
  SND_BUF_CRASH = 9,
  SND_BUF_TURNOUT = 10,
};

// Sources by role (0 to 2 are the engines of trains 0 to 2).
enum SoundSource {
  SND_SRC_TRACK = 3,
  SND_SRC_WHISTLE = 6,
  SND_SRC_HELI = 7,
  SND_SRC_BELL = 8,
  SND_SRC_TEMP = 9,
};

extern uint32_t gSndBuffer[SND_BUFFER_CNT];
extern uint32_t gSndSource[SND_SOURCE_CNT];
extern float gSndSourceMaxGain[SND_SOURCE_CNT];
// File of each buffer, relative to the library path.
extern const char* const gSndFileName[SND_BUFFER_CNT];

// Starts ALUT, loads the sounds from libPath and starts the engine, track and bell loops;
// registers KillALData to run at exit. A failure prints its lines and leaves the program
// without sound. Does nothing while sound is already started (call KillALData first).
void InitSoundMngr(const char* libPath);
// Generates the buffers and sources, loads the eleven files in buffer order (stopping at the
// first failure) and sets up the sources; 1 on success.
int SoundLoadData(const char* libPath);
// Loads libPath + name into buffer number buffer; 1 on success, else prints the failed step.
int SoundLoadWav(const char* libPath, int buffer, const char* name);
// Decodes a WAV file image of size bytes into the OpenAL buffer alBuffer; 1 on success, else
// prints the failed step with name. Safe on any bytes.
int SoundLoadWavImage(uint32_t alBuffer, const char* name, const uint8_t* data, size_t size);
// 1 when data is a RIFF WAVE image whose chunks, up to and including the first "data" chunk,
// lie wholly inside its size bytes.
int SoundWavImageIsWhole(const uint8_t* data, size_t size);
// 1 while ALUT is started (between a successful alutInit and KillALData).
int SoundIsStarted();

// Engine loop of train 0 to 2: pitch p x 2.2 held within 0.15 to 2.2, gain g within 0 to 1.
void SoundSetEngineLoopSpecs(int train, float p, float g);
// Gain of the rolling-stock loop, held within 0 to 1.
void SoundSetTrackLoopSpecs(float g);
// Gain of the bell loop, held within 0 to 1.
void SoundSetBellLoopSpecs(float g);
// Gain of the whistle source, held within 0 to 1.
void SoundSetWhistleSpecs(float g);
// Restarts the engine loop of train 0 to 2 with buffer (0 steam, 1 diesel).
void SoundSetEngineBuffer(int train, int buffer);
// Plays buffer (2 to 5) on the whistle source, cutting off any whistle that sounds.
void SoundPlayWhistle(int buffer, int isShort);
// Plays buffer (9 crash, 10 turnout) on the one-shot source, replacing any one-shot.
void SoundPlayTemp(int buffer);
// Plays the helicopter loop when on is not 0, else stops it.
void SoundPlayHeliLoop(int on);
// Flips the source's maximum gain between 1.0 (when below 0.5) and 0.0.
void SoundMuteToggle(int source);
// mute not 0: maximum gain 0 for every source; 0: each back to its gSndSourceMaxGain entry.
void SoundMuteAll(int mute);
// Deletes the sources and buffers and shuts ALUT down; nothing when sound is not started.
void KillALData();
