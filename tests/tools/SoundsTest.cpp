// Generated sounds: the eleven WAV files that gen_sounds writes into the build's library
// folder, read back with a reader of this test's own and measured: their format and level,
// loops that wrap without a click, the rhythm of the loops, the notes of the whistles, horns
// and bell, one-shots that start and end in silence, the same bytes from every run, and the
// sound module loading every one of them (OpenAL Soft on its "wave" device, no audio needed).
#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SoundMngr.h"
#include "TestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const std::string kLibrary = std::string(FERROVANE_BUILD_LIBRARY) + "/";

// ---- Reading: the canonical 44-byte header of 16-bit PCM mono, nothing else

struct Wav {
  int rate = 0;
  std::vector<double> x;  // samples scaled to -1..1 (32768 = 1)
  double Seconds() const { return rate > 0 ? static_cast<double>(x.size()) / rate : 0.0; }
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Le16(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8);
}

uint32_t Le32(const std::string& b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }

// Empty string when the file is a consistent 16-bit PCM mono WAV, else what is wrong.
std::string ReadWav(const std::string& path, Wav* out) {
  const std::string b = ReadBytes(path);
  if (b.size() < 46) return "missing or shorter than a header";
  if (b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
      b.compare(36, 4, "data") != 0) {
    return "not a canonical RIFF WAVE header";
  }
  if (Le32(b, 4) != b.size() - 8) return "RIFF size does not match the file";
  if (Le32(b, 16) != 16) return "fmt chunk is not 16 bytes";
  if (Le16(b, 20) != 1) return "not PCM";
  if (Le16(b, 22) != 1) return "not mono";
  const uint32_t rate = Le32(b, 24);
  if (rate != 22050 && rate != 44100) return "rate " + std::to_string(rate);
  if (Le32(b, 28) != rate * 2 || Le16(b, 32) != 2) return "byte rate or block size wrong";
  if (Le16(b, 34) != 16) return "not 16-bit";
  const uint32_t data = Le32(b, 40);
  if (data != b.size() - 44 || data % 2 != 0) return "data size does not match the file";
  out->rate = static_cast<int>(rate);
  out->x.resize(data / 2);
  for (size_t i = 0; i < out->x.size(); i++) {
    out->x[i] = static_cast<int16_t>(Le16(b, 44 + 2 * i)) / 32768.0;
  }
  return "";
}

Wav Load(int buffer) {
  Wav w;
  const std::string why = ReadWav(kLibrary + gSndFileName[buffer], &w);
  EXPECT_EQ(why, "") << gSndFileName[buffer];
  return w;
}

bool IsLoop(int buffer) {
  return buffer == SND_BUF_STEAM || buffer == SND_BUF_DIESEL || buffer == SND_BUF_TRAIN_CARS ||
         buffer == SND_BUF_FLYING || buffer == SND_BUF_BELL;
}

// ---- Measuring

double Peak(const std::vector<double>& x, size_t from, size_t to) {
  double p = 0;
  for (size_t i = from; i < to && i < x.size(); i++) p = std::max(p, std::fabs(x[i]));
  return p;
}

double Rms(const std::vector<double>& x, size_t from, size_t to) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from; i < to && i < x.size(); i++, n++) sum += x[i] * x[i];
  return n ? std::sqrt(sum / n) : 0.0;
}

// Sample of a loop at any index, counting around the loop.
double At(const std::vector<double>& x, long i) {
  const long n = static_cast<long>(x.size());
  return x[static_cast<size_t>(((i % n) + n) % n)];
}

// Amplitude of a sine of hz in len samples of the loop from sample from (Hann window, Goertzel).
double ToneAmp(const Wav& w, long from, long len, double hz) {
  const double coeff = 2.0 * std::cos(2.0 * kPi * hz / w.rate);
  double s1 = 0, s2 = 0, windowSum = 0;
  for (long i = 0; i < len; i++) {
    const double win = 0.5 - 0.5 * std::cos(2.0 * kPi * i / (len - 1));
    const double s = At(w.x, from + i) * win + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
    windowSum += win;
  }
  const double power = std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2);
  return 2.0 * std::sqrt(power) / windowSum;
}

// The wrap of a loop: the step from its last sample to its first, against the root mean
// square of the other steps in the 20 ms on either side; the level of the 10 ms before and after.
struct Wrap {
  double jump, typicalStep, rmsBefore, rmsAfter;
};

Wrap MeasureWrap(const std::vector<double>& x, int rate) {
  const long side = rate / 50, win = rate / 100;
  const long n = static_cast<long>(x.size());
  double sum = 0;
  long cnt = 0;
  for (long i = -side; i < side; i++) {
    if (i == -1) continue;  // the wrap step itself
    const double d = At(x, i + 1) - At(x, i);
    sum += d * d;
    cnt++;
  }
  Wrap w{};
  w.jump = std::fabs(x.front() - x.back());
  w.typicalStep = std::sqrt(sum / cnt);
  w.rmsBefore = Rms(x, static_cast<size_t>(n - win), static_cast<size_t>(n));
  w.rmsAfter = Rms(x, 0, static_cast<size_t>(win));
  return w;
}

bool WrapIsSeamless(const Wrap& w) {
  const double ratio = w.rmsAfter / std::max(w.rmsBefore, 1e-9);
  return w.jump <= 4.0 * w.typicalStep + 2.0 / 32768.0 && ratio > 0.5 && ratio < 2.0;
}

// The loop through a second-order low-pass (highPass 0) or high-pass filter at hz, run twice
// around the loop so that its start follows on from its end.
std::vector<double> Band(const Wav& w, double hz, int highPass) {
  const double c = std::cos(2.0 * kPi * hz / w.rate),
               alpha = std::sin(2.0 * kPi * hz / w.rate) / std::sqrt(2.0);
  const double a0 = 1 + alpha, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  const double b0 = (highPass ? (1 + c) / 2 : (1 - c) / 2) / a0, b1 = (highPass ? -2 : 2) * b0;
  std::vector<double> y(w.x.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (int pass = 0; pass < 2; pass++) {
    for (size_t i = 0; i < w.x.size(); i++) {
      const double v = b0 * w.x[i] + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = w.x[i];
      y2 = y1;
      y1 = v;
      y[i] = v;
    }
  }
  return y;
}

// Onsets in a (filtered) loop: 10 ms windows, 5 ms apart, whose level is at least three times
// that of the quietest window of the 60 ms before, at least a quarter of the loudest window,
// and the loudest within 50 ms either side.
int CountOnsets(const std::vector<double>& x, int rate) {
  const long hop = rate / 200;
  const long cnt = static_cast<long>(x.size()) / hop;
  std::vector<double> level(static_cast<size_t>(cnt));
  for (long k = 0; k < cnt; k++) {
    double sum = 0;
    for (long i = k * hop; i < (k + 2) * hop; i++) sum += At(x, i) * At(x, i);
    level[static_cast<size_t>(k)] = std::sqrt(sum / (2 * hop));
  }
  const double top = *std::max_element(level.begin(), level.end());
  auto lev = [&](long k) { return level[static_cast<size_t>(((k % cnt) + cnt) % cnt)]; };
  int onsets = 0;
  for (long k = 0; k < cnt; k++) {
    if (lev(k) < 0.25 * top) continue;
    double quiet = lev(k - 1), loud = lev(k);
    for (long j = 1; j <= 12; j++) quiet = std::min(quiet, lev(k - j));
    for (long j = -10; j <= 10; j++) loud = std::max(loud, lev(k + j));
    if (lev(k) >= 3.0 * quiet && lev(k) == loud) onsets++;
  }
  return onsets;
}

// ---- The tests

TEST(GeneratedSounds, ElevenMonoPcmFilesAtASensibleLevelWithoutClipping) {
  for (int b = 0; b < SND_BUFFER_CNT; b++) {
    SCOPED_TRACE(gSndFileName[b]);
    const Wav w = Load(b);
    ASSERT_FALSE(w.x.empty());
    if (IsLoop(b)) {
      EXPECT_GE(w.Seconds(), 0.9);
      EXPECT_LE(w.Seconds(), 4.0);
    } else {
      EXPECT_GE(w.Seconds(), 0.1);
      EXPECT_LT(w.Seconds(), 3.0);
    }
    const double peak = Peak(w.x, 0, w.x.size());
    EXPECT_LT(peak, 32767.0 / 32768.0) << "a sample at full scale";
    EXPECT_GT(peak, 0.5) << "quieter than -6 dBFS";
    EXPECT_LT(peak, 0.9) << "louder than -1 dBFS";
    double sum = 0;
    for (double v : w.x) sum += v;
    EXPECT_LT(std::fabs(sum / w.x.size()), 0.005) << "a constant offset";
    EXPECT_GT(Rms(w.x, 0, w.x.size()), 0.02) << "almost silent";
  }
}

TEST(GeneratedSounds, LoopsWrapWithoutAClick) {
  for (int b = 0; b < SND_BUFFER_CNT; b++) {
    if (!IsLoop(b)) continue;
    SCOPED_TRACE(gSndFileName[b]);
    const Wav w = Load(b);
    ASSERT_GT(w.x.size(), 1000u);
    const Wrap wrap = MeasureWrap(w.x, w.rate);
    EXPECT_TRUE(WrapIsSeamless(wrap))
        << "jump " << wrap.jump << " against steps of " << wrap.typicalStep << "; level "
        << wrap.rmsBefore << " before, " << wrap.rmsAfter << " after";
    // Not a fade either: the level across the wrap is that of a loop that goes on.
    EXPECT_GT(Rms(w.x, w.x.size() - w.rate / 20, w.x.size()), 0.05 * Rms(w.x, 0, w.x.size()));
  }
  // The measure has teeth: the bell cut a little short does click where it wraps.
  Wav bell = Load(SND_BUF_BELL);
  bell.x.resize(bell.x.size() - bell.x.size() / 7);
  EXPECT_FALSE(WrapIsSeamless(MeasureWrap(bell.x, bell.rate)));
}

TEST(GeneratedSounds, LoopsKeepTheirRhythm) {
  struct Case {
    int buffer;
    double hz;  // where the events stand out: above hz, or below it for the rotor
    int highPass;
    int onsetsPerLoop;
  };
  const Case cases[] = {
      {SND_BUF_STEAM, 1000, 1, 4},        // four exhaust beats per wheel turn
      {SND_BUF_TRAIN_CARS, 1000, 1, 12},  // three rail joints, four axles over each
      {SND_BUF_FLYING, 500, 0, 10},       // five rotor thumps a second, two seconds
      {SND_BUF_BELL, 2000, 1, 2},         // struck about once a second, two seconds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(gSndFileName[c.buffer]);
    const Wav w = Load(c.buffer);
    ASSERT_FALSE(w.x.empty());
    EXPECT_EQ(CountOnsets(Band(w, c.hz, c.highPass), w.rate), c.onsetsPerLoop);
  }
}

TEST(GeneratedSounds, DieselRumblesLow) {
  // Most of its energy lies below 500 Hz, on and around its firing rate.
  const Wav d = Load(SND_BUF_DIESEL);
  ASSERT_FALSE(d.x.empty());
  double low = 0, high = 0;
  const long len = d.rate / 4;
  for (double hz = 20; hz < 4000; hz += 4)
    (hz < 500 ? low : high) += std::pow(ToneAmp(d, 0, len, hz), 2);
  EXPECT_GT(low, high);
}

TEST(GeneratedSounds, WhistlesHornsAndBellSoundTheirNotes) {
  struct Case {
    int buffer;
    std::vector<double> notes;  // Hz
  };
  const std::vector<double> whistle = {392.0, 493.9, 659.3};      // a sixth chord of three pipes
  const std::vector<double> horn = {311.1, 370.0, 415.3, 493.9};  // four chimes
  std::vector<double> bell;
  for (double ratio : {0.5, 1.0, 1.2, 1.5, 2.0, 2.7, 3.0}) bell.push_back(540.0 * ratio);
  const Case cases[] = {{SND_BUF_WHISTLE_SHORT, whistle},
                        {SND_BUF_WHISTLE_LONG, whistle},
                        {SND_BUF_TOOT_SHORT, horn},
                        {SND_BUF_TOOT_LONG, horn},
                        {SND_BUF_BELL, bell}};
  for (const Case& c : cases) {
    SCOPED_TRACE(gSndFileName[c.buffer]);
    const Wav w = Load(c.buffer);
    ASSERT_GT(w.x.size(), static_cast<size_t>(w.rate / 2));
    // The steady middle of a one-shot, the whole of the bell loop.
    const long len = c.buffer == SND_BUF_BELL ? static_cast<long>(w.x.size()) : w.rate * 2 / 5;
    const long from = (static_cast<long>(w.x.size()) - len) / 2;
    const double first = ToneAmp(w, from, len, c.notes[0]);
    for (double hz : c.notes) {
      // The note stands well above the semitone on either side of it (where nothing sounds).
      double note = 0;
      for (double detune : {0.996, 1.0, 1.004})
        note = std::max(note, ToneAmp(w, from, len, hz * detune));
      const double beside =
          std::max(ToneAmp(w, from, len, hz / 1.0595), ToneAmp(w, from, len, hz * 1.0595));
      EXPECT_GT(note, 10.0 * beside) << hz << " Hz";
      EXPECT_GT(note, 0.1 * first) << hz << " Hz";  // a chord, not one note and faint others
    }
  }
}

TEST(GeneratedSounds, OneShotsStartAndEndInSilenceAndTheCrashAndClickDecay) {
  for (int b = 0; b < SND_BUFFER_CNT; b++) {
    if (IsLoop(b)) continue;
    SCOPED_TRACE(gSndFileName[b]);
    const Wav w = Load(b);
    ASSERT_GT(w.x.size(), 100u);
    const size_t n = w.x.size(), ms5 = static_cast<size_t>(w.rate / 200);
    const double peak = Peak(w.x, 0, n);
    EXPECT_LT(std::fabs(w.x.front()), 0.01 * peak);
    EXPECT_LT(Peak(w.x, n - ms5, n), 0.02 * peak) << "cut off at the end";
    if (b == SND_BUF_CRASH || b == SND_BUF_TURNOUT) {
      EXPECT_LT(Rms(w.x, n - n / 10, n), Rms(w.x, 0, n / 10) / 30.0);
    }
  }
}

TEST(GeneratedSounds, EveryRunWritesTheSameBytes) {
  const std::string a = MakeTempFolder(), b = MakeTempFolder();
  for (const std::string& folder : {a, b}) {
    const std::string command = std::string("\"") + FERROVANE_GEN_SOUNDS + "\" \"" + folder + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(a + "WavData"))
    files += e.is_regular_file();
  EXPECT_EQ(files, static_cast<size_t>(SND_BUFFER_CNT));
  for (int f = 0; f < SND_BUFFER_CNT; f++) {
    SCOPED_TRACE(gSndFileName[f]);
    const std::string first = ReadBytes(a + gSndFileName[f]);
    EXPECT_GT(first.size(), 44u);
    EXPECT_TRUE(first == ReadBytes(b + gSndFileName[f]));
    EXPECT_TRUE(first == ReadBytes(kLibrary + gSndFileName[f])) << "the build's copy differs";
  }
  RemoveTree(a);
  RemoveTree(b);
}

TEST(GeneratedSounds, TheSoundModuleLoadsEveryFile) {
  for (int b = 0; b < SND_BUFFER_CNT; b++) {
    const std::string bytes = ReadBytes(kLibrary + gSndFileName[b]);
    EXPECT_EQ(SoundWavImageIsWhole(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1)
        << gSndFileName[b];
  }
  // OpenAL Soft mixes into a file of its own "wave" device, so no audio device is needed.
  const std::string tmp = MakeTempFolder();
  WriteFile(tmp + "alsoft.conf", "[general]\ndrivers=wave\n[wave]\nfile=" + tmp + "capture.wav\n");
  setenv("ALSOFT_CONF", (tmp + "alsoft.conf").c_str(), 1);
  unsetenv("ALSOFT_DRIVERS");
  CaptureStdoutBegin();
  InitSoundMngr(kLibrary.c_str());
  const std::string said = CaptureStdoutEnd();
  EXPECT_EQ(said, "");
  EXPECT_TRUE(SoundIsStarted());
  for (int b = 0; b < SND_BUFFER_CNT && SoundIsStarted(); b++) {
    SCOPED_TRACE(gSndFileName[b]);
    const Wav w = Load(b);
    ALint rate = -1, size = -1, channels = -1, bits = -1;
    alGetBufferi(gSndBuffer[b], AL_FREQUENCY, &rate);
    alGetBufferi(gSndBuffer[b], AL_SIZE, &size);
    alGetBufferi(gSndBuffer[b], AL_CHANNELS, &channels);
    alGetBufferi(gSndBuffer[b], AL_BITS, &bits);
    EXPECT_EQ(rate, w.rate);
    EXPECT_EQ(size, static_cast<ALint>(w.x.size() * 2));
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(bits, 16);
  }
  KillALData();
  RemoveTree(tmp);
}

}  // namespace
