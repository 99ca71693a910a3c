// Sound: loading the eleven WAV files, what a missing or malformed file does, the setters'
// ranges, and what is actually heard. OpenAL Soft runs on its "wave" device (configured
// through its own ALSOFT_CONF file before the first start), which writes the mixed sound to a
// WAV file; each test starts sound, acts at set times, shuts sound down and measures that file.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "FuzzSound.h"
#include "SoundMngr.h"
#include "TestSupport.h"
#include "WavTools.h"

namespace {

// ---- The capture device, set up once per test program

std::string gCaptureFolder;
std::string gCapturePath;

// Points OpenAL Soft at its wave device before sound is first started in this process.
void EnsureWaveCapture() {
  if (!gCaptureFolder.empty()) return;
  gCaptureFolder = MakeTempFolder();
  gCapturePath = gCaptureFolder + "capture.wav";
  const std::string conf = gCaptureFolder + "alsoft.conf";
  WriteFile(conf,
            "[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\n"
            "[wave]\nfile=" +
                gCapturePath + "\n");
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  unsetenv("ALSOFT_DRIVERS");
}

class CaptureFolderCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    KillALData();
    if (!gCaptureFolder.empty()) RemoveTree(gCaptureFolder);
  }
};
::testing::Environment* const gCleanup =
    ::testing::AddGlobalTestEnvironment(new CaptureFolderCleanup);

// ---- The tone library: every sound a sine of its own frequency

struct ToneFile {
  const char* name;
  float freq;
  float seconds;  // loops hold whole periods, so they repeat without a click
};

const ToneFile kTones[SND_BUFFER_CNT] = {
    {"WavData/Engine1_Loop.wav", 450.0f, 0.2f},   {"WavData/Engine2_Loop.wav", 350.0f, 0.2f},
    {"WavData/WhistleShort.wav", 1700.0f, 0.6f},  {"WavData/WhistleLong.wav", 1900.0f, 1.5f},
    {"WavData/TootShort.wav", 1150.0f, 0.3f},     {"WavData/TootLong.wav", 1350.0f, 0.3f},
    {"WavData/TrainCars_Loop.wav", 650.0f, 0.2f}, {"WavData/FlyingSound_Loop.wav", 2300.0f, 0.2f},
    {"WavData/BellLoop.wav", 2650.0f, 0.2f},      {"WavData/Crash.wav", 850.0f, 1.5f},
    {"WavData/Turnout.wav", 3100.0f, 0.6f}};

constexpr int kRate = 22050;
constexpr float kHeard = 0.05f;  // a tone at full gain measures about 0.25 here
constexpr float kSilent = 0.01f;
// Every check below keeps 150 ms from the events around it: the device mixes in steps of a
// few tens of milliseconds, later still on a busy machine.

float SourceF(int source, ALenum param) {
  ALfloat v = -1.0f;
  alGetSourcef(gSndSource[source], param, &v);
  return v;
}

ALint SourceI(int source, ALenum param) {
  ALint v = -1;
  alGetSourcei(gSndSource[source], param, &v);
  return v;
}

ALint BufferI(int buffer, ALenum param) {
  ALint v = -1;
  alGetBufferi(gSndBuffer[buffer], param, &v);
  return v;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWaveCapture();
    KillALData();
    tmp_ = MakeTempFolder();
    lib_ = tmp_ + "Ferrovane-Library/";
    for (const ToneFile& t : kTones) WriteFile(lib_ + t.name, WavTone(t.freq, t.seconds, kRate));
  }
  void TearDown() override {
    KillALData();
    RemoveTree(tmp_);
  }

  // Starts sound from the library; returns what it printed. Times below count from the end
  // of the start.
  std::string Start() {
    CaptureStdoutBegin();
    InitSoundMngr(lib_.c_str());
    t0_ = std::chrono::steady_clock::now();
    return CaptureStdoutEnd();
  }
  void At(double sec) const {
    std::this_thread::sleep_until(t0_ + std::chrono::duration<double>(sec));
  }
  double Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
  }
  // Shuts sound down and reads what the device wrote. The device keeps pace with the clock,
  // so its last sample was written now: that places the capture on the test's time line.
  Capture Finish() {
    const double end = Now();
    KillALData();
    Capture c;
    const std::string why = ReadCapture(gCapturePath, &c);
    EXPECT_EQ(why, "");
    captureStart_ = end - c.Seconds();
    return c;
  }
  // Measures over [from, to) of the test's time line.
  float Min(const Capture& c, double from, double to, float freq) const {
    return ToneMin(c, from - captureStart_, to - captureStart_, freq);
  }
  float Max(const Capture& c, double from, double to, float freq) const {
    return ToneMax(c, from - captureStart_, to - captureStart_, freq);
  }
  float Rms(const Capture& c, double from, double to) const {
    return RmsLevel(c, from - captureStart_, to - captureStart_);
  }

  std::string tmp_, lib_;
  std::chrono::steady_clock::time_point t0_;
  double captureStart_ = 0.0;
};

// ---- Loading

TEST_F(SoundTest, StartUpLoadsElevenFilesAndSetsUpTheSources) {
  ASSERT_EQ(Start(), "");
  ASSERT_TRUE(SoundIsStarted());
  for (int b = 0; b < SND_BUFFER_CNT; b++) {
    SCOPED_TRACE(kTones[b].name);
    EXPECT_EQ(BufferI(b, AL_FREQUENCY), kRate);
    EXPECT_EQ(BufferI(b, AL_SIZE), std::lround(kTones[b].seconds * kRate) * 2);
  }
  struct Expected {
    int source;
    int buffer;  // -1: none
    float pitch, gain;
    int looping, playing;
  };
  const Expected table[] = {{0, 1, 0.15f, 0.0f, 1, 1}, {1, 0, 0.15f, 0.0f, 1, 1},
                            {2, 1, 0.15f, 0.0f, 1, 1}, {3, 6, 1.0f, 0.0f, 1, 1},
                            {6, 3, 1.0f, 0.0f, 0, 0},  {7, 7, 1.0f, 0.5f, 1, 0},
                            {8, 8, 1.0f, 0.0f, 1, 1},  {9, -1, 1.0f, 1.0f, 0, 0}};
  for (const Expected& e : table) {
    SCOPED_TRACE("source " + std::to_string(e.source));
    EXPECT_EQ(SourceI(e.source, AL_BUFFER),
              e.buffer < 0 ? 0 : static_cast<ALint>(gSndBuffer[e.buffer]));
    EXPECT_FLOAT_EQ(SourceF(e.source, AL_PITCH), e.pitch);
    EXPECT_FLOAT_EQ(SourceF(e.source, AL_GAIN), e.gain);
    EXPECT_EQ(SourceI(e.source, AL_LOOPING), e.looping ? AL_TRUE : AL_FALSE);
    EXPECT_EQ(SourceI(e.source, AL_SOURCE_STATE) == AL_PLAYING, e.playing == 1);
    EXPECT_FLOAT_EQ(SourceF(e.source, AL_MAX_GAIN), 1.0f);
  }
  for (int s = 0; s < SND_SOURCE_CNT; s++) EXPECT_FLOAT_EQ(gSndSourceMaxGain[s], 1.0f);
  ALfloat pos[3] = {-1, -1, -1}, ori[6] = {};
  alGetListenerfv(AL_POSITION, pos);
  alGetListenerfv(AL_ORIENTATION, ori);
  EXPECT_EQ(std::vector<float>(pos, pos + 3), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(std::vector<float>(ori, ori + 6), (std::vector<float>{0, 0, -1, 0, 1, 0}));
  // The loops run from the start but at gain 0: nothing is heard.
  At(0.3);
  const Capture c = Finish();
  EXPECT_GT(c.Seconds(), 0.2);
  EXPECT_LT(RmsLevel(c, 0.0, c.Seconds()), 0.001f);
}

TEST_F(SoundTest, MissingFileStopsLoadingAndNoLoopStarts) {
  std::filesystem::remove(lib_ + "WavData/TootLong.wav");
  EXPECT_EQ(Start(),
            "SoundLoadWav() failed to load 'WavData/TootLong.wav'\n"
            "SoundLoadData failed to initialize\n");
  EXPECT_GT(BufferI(4, AL_SIZE), 0);
  EXPECT_EQ(BufferI(6, AL_SIZE), 0) << "files after the missing one are not loaded";
  for (int s = 0; s < SND_SOURCE_CNT; s++) {
    EXPECT_NE(SourceI(s, AL_SOURCE_STATE), AL_PLAYING) << s;
    EXPECT_EQ(gSndSourceMaxGain[s], 0.0f) << s;
  }
  // The frame loop and the keys go on calling; the loops stay silent.
  CaptureStdoutBegin();
  for (int t = 0; t < 3; t++) SoundSetEngineLoopSpecs(t, 0.5f, 1.0f);
  SoundSetTrackLoopSpecs(1.0f);
  SoundSetBellLoopSpecs(1.0f);
  SoundPlayHeliLoop(0);
  SoundMuteAll(1);
  SoundMuteAll(0);
  SoundMuteToggle(7);
  EXPECT_EQ(CaptureStdoutEnd(), "");
  At(0.3);
  const Capture c = Finish();
  for (int b : {0, 1, 6, 8}) EXPECT_LT(ToneMax(c, 0.0, c.Seconds(), kTones[b].freq), kSilent) << b;
}

std::string Fmt16() { return WavChunk("fmt ", WavFmtBody(1, 1, kRate, 16)); }
std::string Data16(int samples) { return WavChunk("data", std::string(2 * samples, '\x10')); }

// Each file is put in place of "WavData/Crash.wav"; a file that fails prints the step that
// failed and the start-up failure, and nothing crashes.
TEST_F(SoundTest, EachWavFileIsLoadedOrFailsItsStep) {
  const std::string tone = WavTone(850.0f, 0.05f);
  const std::string load =
      "SoundLoadWav() failed to load 'WavData/Crash.wav'\n"
      "SoundLoadData failed to initialize\n";
  const std::string buffer =
      "SoundLoadWav() failed to buffer 'WavData/Crash.wav'\n"
      "SoundLoadData failed to initialize\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::string out;
  };
  const Case cases[] = {
      {"8-bit mono", WavTone(850.0f, 0.05f, 8000, 1, 8), ""},
      {"16-bit stereo", WavTone(850.0f, 0.05f, 44100, 2, 16), ""},
      {"odd LIST chunk with its pad byte before the data",
       WavRiff(Fmt16() + WavChunk("LIST", "INFOabc") + Data16(40)), ""},
      {"no bytes", "", load},
      {"header cut short", tone.substr(0, 20), load},
      {"RIFF header only", tone.substr(0, 12), load},
      {"not RIFF", "RIFX" + tone.substr(4), load},
      {"not WAVE", tone.substr(0, 8) + "AVI " + tone.substr(12), load},
      {"data size past the end",
       WavRiff(Fmt16() + "data" + std::string("\xa0\x0f\0\0", 4) + std::string(100, '\0')), load},
      {"chunk size past the end, no data", WavRiff(Fmt16() + "junk" + std::string("\4\0\0\0", 4)),
       load},
      {"huge chunk size",
       WavRiff(Fmt16() + "LIST" + std::string("\xf0\xff\xff\xff", 4) + Data16(8)), load},
      {"no data chunk", WavRiff(Fmt16()), load},
      {"data before fmt", WavRiff(Data16(8) + Fmt16()), load},
      {"fmt chunk of 8 bytes",
       WavRiff(WavChunk("fmt ", WavFmtBody(1, 1, kRate, 16).substr(0, 8)) + Data16(8)), load},
      {"float samples", WavRiff(WavChunk("fmt ", WavFmtBody(3, 1, kRate, 32)) + Data16(8)), load},
      {"24-bit samples", WavRiff(WavChunk("fmt ", WavFmtBody(1, 1, kRate, 24)) + Data16(9)), load},
      {"no channels", WavRiff(WavChunk("fmt ", WavFmtBody(1, 0, kRate, 16)) + Data16(8)), load},
      {"odd byte count of 16-bit samples", WavRiff(Fmt16() + WavChunk("data", "\1\2\3\4\5")),
       buffer},
      {"sample rate 0", WavRiff(WavChunk("fmt ", WavFmtBody(1, 1, 0, 16)) + Data16(8)), buffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(lib_ + "WavData/Crash.wav", c.bytes);
    EXPECT_EQ(Start(), c.out);
    EXPECT_EQ(gSndSourceMaxGain[0], c.out.empty() ? 1.0f : 0.0f);
    if (c.out.empty()) {
      EXPECT_GT(BufferI(9, AL_SIZE), 0);
    }
    SoundPlayTemp(9);
    SoundPlayWhistle(2, 1);
    KillALData();
  }
}

TEST_F(SoundTest, TooLargeFileFailsToLoad) {
  const int samples = static_cast<int>(SND_FILE_MAX / 2);  // one header's worth too large
  WriteFile(lib_ + "WavData/Engine1_Loop.wav", WavRiff(Fmt16() + Data16(samples)));
  EXPECT_EQ(Start(),
            "SoundLoadWav() failed to load 'WavData/Engine1_Loop.wav'\n"
            "SoundLoadData failed to initialize\n");
}

// Every seed of the WAV fuzz target: the "ok-" ones load silently, the "bad-" ones fail
// with one line.
TEST_F(SoundTest, FuzzSeedsLoadOrFailByTheirName) {
  ASSERT_EQ(Start(), "");
  const std::filesystem::path dir = std::string(FERROVANE_FUZZ_CORPUS) + "/sound";
  int ok = 0, bad = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<uint8_t> bytes(text.begin(), text.end());  // exactly its size, for ASan
    CaptureStdoutBegin();
    const int loaded = FuzzSoundData(bytes.data(), bytes.size());
    const std::string out = CaptureStdoutEnd();
    if (name.rfind("ok-", 0) == 0) {
      EXPECT_EQ(loaded, 1);
      EXPECT_EQ(out, "");
      ok++;
    } else {
      EXPECT_EQ(loaded, 0);
      EXPECT_EQ(out.rfind("SoundLoadWav() failed to ", 0), 0u) << out;
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
      bad++;
    }
  }
  EXPECT_GE(ok, 3);
  EXPECT_GE(bad, 5);
}

// ---- Setters

TEST_F(SoundTest, SettersHoldPitchAndGainInRange) {
  ASSERT_EQ(Start(), "");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct EngineCase {
    float p, g, pitch, gain;
  };
  const EngineCase engine[] = {{0.0f, 0.5f, 0.15f, 0.5f},   {1.0f, 5.0f, 2.2f, 1.0f},
                               {0.5f, -1.0f, 1.1f, 0.0f},   {0.05f, 1.0f, 0.15f, 1.0f},
                               {0.1f, 0.25f, 0.22f, 0.25f}, {3.0f, inf, 2.2f, 1.0f},
                               {-2.0f, nan, 0.15f, 0.0f},   {nan, 0.0f, 0.15f, 0.0f}};
  for (int train = 0; train < 3; train++) {
    for (const EngineCase& e : engine) {
      SCOPED_TRACE("train " + std::to_string(train) + " p " + std::to_string(e.p) + " g " +
                   std::to_string(e.g));
      SoundSetEngineLoopSpecs(train, e.p, e.g);
      EXPECT_NEAR(SourceF(train, AL_PITCH), e.pitch, 1e-6);
      EXPECT_NEAR(SourceF(train, AL_GAIN), e.gain, 1e-6);
    }
  }
  // Train numbers beyond the engines touch no source.
  SoundSetEngineLoopSpecs(0, 0.5f, 0.5f);
  SoundSetEngineLoopSpecs(3, 1.0f, 1.0f);
  SoundSetEngineLoopSpecs(-1, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(SourceF(0, AL_GAIN), 0.5f);
  EXPECT_FLOAT_EQ(SourceF(3, AL_GAIN), 0.0f);
  EXPECT_FLOAT_EQ(SourceF(3, AL_PITCH), 1.0f);

  struct GainCase {
    float g, gain;
  };
  const GainCase gains[] = {{-1.0f, 0.0f}, {0.0f, 0.0f},   {0.3f, 0.3f}, {1.0f, 1.0f},
                            {5.0f, 1.0f},  {200.0f, 1.0f}, {inf, 1.0f},  {nan, 0.0f}};
  struct Setter {
    void (*set)(float);
    int source;
  };
  const Setter setters[] = {{SoundSetTrackLoopSpecs, 3},
                            {SoundSetBellLoopSpecs, 8},
                            {SoundSetWhistleSpecs, 6}};
  for (const Setter& s : setters) {
    for (const GainCase& c : gains) {
      SCOPED_TRACE("source " + std::to_string(s.source) + " g " + std::to_string(c.g));
      s.set(c.g);
      EXPECT_NEAR(SourceF(s.source, AL_GAIN), c.gain, 1e-6);
    }
  }
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// ---- What is heard

TEST_F(SoundTest, EngineLoopFollowsPitchAndChangesBufferAtOnce) {
  ASSERT_EQ(Start(), "");
  SoundSetEngineLoopSpecs(1, 1.0f, 5.0f);  // steam, full pitch 2.2, gain held at 1
  At(0.7);
  SoundSetEngineBuffer(1, 1);  // the engine becomes a diesel
  EXPECT_EQ(SourceI(1, AL_BUFFER), static_cast<ALint>(gSndBuffer[1]));
  EXPECT_EQ(SourceI(1, AL_SOURCE_STATE), AL_PLAYING);
  At(1.4);
  const Capture c = Finish();
  const float steam = kTones[0].freq * 2.2f, diesel = kTones[1].freq * 2.2f;
  EXPECT_GT(Min(c, 0.15, 0.55, steam), kHeard);
  EXPECT_LT(Max(c, 0.15, 0.55, kTones[0].freq), kSilent) << "the pitch is raised";
  EXPECT_LT(Max(c, 0.15, 0.55, diesel), kSilent);
  EXPECT_GT(Min(c, 0.85, 1.25, diesel), kHeard);
  EXPECT_LT(Max(c, 0.85, 1.25, steam), kSilent);
}

TEST_F(SoundTest, WhistlesAndOneShotsAreHeardAndCutEachOtherOff) {
  ASSERT_EQ(Start(), "");
  SoundSetWhistleSpecs(1.0f);
  SoundPlayWhistle(3, 0);  // 1.5 s long
  At(0.5);
  SoundPlayWhistle(2, 1);  // 0.6 s, cuts the long one off
  At(1.6);
  SoundPlayTemp(9);  // crash, 1.5 s long
  At(2.1);
  SoundPlayTemp(10);  // turnout, 0.6 s, replaces the crash
  EXPECT_EQ(SourceI(9, AL_BUFFER), static_cast<ALint>(gSndBuffer[10]));
  At(3.1);
  const Capture c = Finish();
  const float longW = kTones[3].freq, shortW = kTones[2].freq, crash = kTones[9].freq,
              turnout = kTones[10].freq;
  EXPECT_GT(Min(c, 0.15, 0.35, longW), kHeard);
  EXPECT_LT(Max(c, 0.65, 1.45, longW), kSilent);
  EXPECT_GT(Min(c, 0.65, 0.95, shortW), kHeard);
  EXPECT_LT(Max(c, 1.25, 1.45, shortW), kSilent);
  EXPECT_GT(Min(c, 1.75, 1.95, crash), kHeard);
  EXPECT_LT(Max(c, 2.25, 2.95, crash), kSilent);
  EXPECT_GT(Min(c, 2.25, 2.55, turnout), kHeard);
  EXPECT_LT(Max(c, 2.85, 2.95, turnout), kSilent);
}

TEST_F(SoundTest, HelicopterLoopPlaysUntilStopped) {
  ASSERT_EQ(Start(), "");
  SoundPlayHeliLoop(1);
  At(0.8);  // four times the file's length: it loops
  SoundPlayHeliLoop(0);
  At(1.3);
  const Capture c = Finish();
  const float heli = kTones[7].freq;
  EXPECT_GT(Min(c, 0.15, 0.65, heli), 0.5f * kHeard) << "at gain 0.5";
  EXPECT_LT(Max(c, 0.95, 1.25, heli), kSilent);
}

// Pause mutes everything; a source muted on its own stays muted after the pause.
TEST_F(SoundTest, MuteAllSilencesEverythingAndAToggledSourceStaysMuted) {
  ASSERT_EQ(Start(), "");
  SoundSetTrackLoopSpecs(1.0f);
  SoundPlayHeliLoop(1);
  SoundMuteToggle(7);
  EXPECT_EQ(gSndSourceMaxGain[7], 0.0f);
  SoundMuteAll(1);
  for (int s = 0; s < SND_SOURCE_CNT; s++) EXPECT_EQ(SourceF(s, AL_MAX_GAIN), 0.0f) << s;
  SoundSetWhistleSpecs(1.0f);
  SoundPlayWhistle(4, 1);
  At(0.6);
  SoundMuteAll(0);
  EXPECT_EQ(SourceF(3, AL_MAX_GAIN), 1.0f);
  EXPECT_EQ(SourceF(7, AL_MAX_GAIN), 0.0f);
  At(1.2);
  SoundMuteToggle(7);  // the second toggle brings it back
  EXPECT_EQ(gSndSourceMaxGain[7], 1.0f);
  EXPECT_EQ(SourceF(7, AL_MAX_GAIN), 1.0f);
  At(1.8);
  const Capture c = Finish();
  const float track = kTones[6].freq, heli = kTones[7].freq;
  EXPECT_LT(Rms(c, 0.0, 0.45), 0.001f) << "nothing is heard while paused";
  EXPECT_GT(Min(c, 0.75, 1.05, track), kHeard);
  EXPECT_LT(Max(c, 0.75, 1.05, heli), kSilent);
  EXPECT_GT(Min(c, 1.35, 1.65, track), kHeard);
  EXPECT_GT(Min(c, 1.35, 1.65, heli), 0.5f * kHeard);
}

// Without an audio device the program says so once and runs on; every call does nothing.
TEST(SoundNoDeviceTest, EveryCallIsSafeWithoutSound) {
  EXPECT_EXIT(
      {
        StdoutToStderr();
        setenv("ALSOFT_DRIVERS", "no-such-device", 1);
        InitSoundMngr("/nonexistent/");
        std::printf("started %d\n", SoundIsStarted());
        SoundSetEngineLoopSpecs(0, 1.0f, 1.0f);
        SoundSetTrackLoopSpecs(1.0f);
        SoundSetBellLoopSpecs(1.0f);
        SoundSetWhistleSpecs(1.0f);
        SoundSetEngineBuffer(1, 1);
        SoundPlayWhistle(2, 1);
        SoundPlayTemp(9);
        SoundPlayHeliLoop(1);
        SoundMuteToggle(7);
        SoundMuteAll(1);
        SoundMuteAll(0);
        uint8_t wav[64] = {};
        std::printf("loaded %d\n", SoundLoadWavImage(1, "x.wav", wav, sizeof(wav)));
        KillALData();
        KillALData();
        std::printf("done\n");
        std::fflush(stdout);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "WARNING: Could not start sound \\(.+\\)\\. Running without sound\\.\n"
      "started 0\nloaded 0\ndone\n");
}

}  // namespace
