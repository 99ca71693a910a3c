// What the running program sounds like. OpenAL Soft is pointed at its "wave" device through
// the program's environment (ALSOFT_CONF), so the program plays into a WAV file in real time
// from the moment it opens the device; the test sends keys at known times and afterwards
// measures the file in windows of time placed after each key.
//
// Placing the capture on the test's time line: the device renders as the clock runs, so the
// file's last sample was written when the program was stopped. Windows start well after a
// key was sent and end before the next one: xdotool, the program's frame (several tenths of a
// second on a busy machine) and the device's mixing step each take their time, and gains
// follow the trains only every fifth frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "E2ESupport.h"
#include "TestSupport.h"
#include "WavTools.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lines of the generated sounds (tools/gen_sounds.cpp): harmonics of the horn's chimes near
// its formant (its fundamentals share their band with the slowed engines at rest, and none of
// these is a whistle's line), the whistle's two outer pipes and the bell's strongest partials.
const std::vector<double> kHornHz = {3 * 370.0, 3 * 415.3, 5 * 311.1};
const std::vector<double> kWhistleHz = {392.0, 659.3};
const std::vector<double> kBellHz = {540.0, 648.0, 1080.0};

// Sum of the largest amplitudes within 1% of each frequency (the horn's voices are detuned
// by a quarter percent either way, and a tone glides a little as it starts).
double Lines(const Spectrum& s, const std::vector<double>& hz) {
  double sum = 0.0;
  for (double f : hz) sum += s.Peak(0.99 * f, 1.01 * f);
  return sum;
}

double LinesMax(const std::vector<Spectrum>& windows, const std::vector<double>& hz) {
  double best = 0.0;
  for (const Spectrum& s : windows) best = std::max(best, Lines(s, hz));
  return best;
}

// The strongest lines of an engine loop between 20 and 400 Hz, with their amplitudes: the
// pattern the running engine plays, scaled by its pitch factor.
struct Line {
  double hz, amp;
};

std::vector<Line> LoopLines(const Capture& loopFile, size_t count) {
  // A loop repeats whole, so four turns of it sharpen its lines.
  Capture loop = loopFile;
  for (int k = 1; k < 4; k++) {
    loop.mono.insert(loop.mono.end(), loopFile.mono.begin(), loopFile.mono.end());
  }
  const Spectrum s = SpectrumOf(loop, 0.0, loop.Seconds());
  std::vector<Line> lines;
  const size_t lo = static_cast<size_t>(20.0 / s.binHz), hi = static_cast<size_t>(400.0 / s.binHz);
  for (size_t k = lo; k < hi && k + 4 < s.amp.size(); k++) {
    bool top = true;
    for (size_t j = k - 4; j <= k + 4 && top; j++) top = j == k || s.amp[j] < s.amp[k];
    if (top) lines.push_back(Line{static_cast<double>(k) * s.binHz, s.amp[k]});
  }
  std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.amp > b.amp; });
  if (lines.size() > count) lines.resize(count);
  return lines;
}

// How strongly a spectrum holds the loop's lines scaled by pitch p.
double LinesAtPitch(const Spectrum& s, const std::vector<Line>& lines, double p) {
  double sum = 0.0;
  for (const Line& l : lines) sum += l.amp * s.At(l.hz * p);
  return sum;
}

// The pitch factor between lo and hi at which the spectrum holds the loop's lines best.
double PitchOf(const Spectrum& s, const std::vector<Line>& lines, double lo, double hi) {
  double best = 0.0, bestP = 0.0;
  for (double p = lo; p <= hi; p += 0.0005) {
    const double v = LinesAtPitch(s, lines, p);
    if (v > best) best = v, bestP = p;
  }
  return bestP;
}

// The window is the screen less 100 in each direction, at the top left.
constexpr int kWinH = 800;

// Train 1's speed bar in the throttle panel (8 x 13 text at the bottom left): one '|' per unit
// of speed, rounded, each a column 9 pixels high in its 8-pixel cell.
int SpeedCells(const Screenshot& s) {
  if (!s.Valid()) return -1;
  int cells = 0;
  for (int c = 0; c < 30; c++) {
    int bright = 0;
    for (int y = kWinH - 84; y < kWinH - 70; y++) {
      for (int x = 51 + 8 * c; x <= 53 + 8 * c; x++) {
        const unsigned char* p = s.At(x, y);
        bright += p[0] > 200 && p[1] > 200 && p[2] > 200;
      }
    }
    if (bright < 6) break;
    cells++;
  }
  return cells;
}

// Share of pixels of the help text's view line (its third line) that are white text in one
// shot and not in the other.
double ViewLineChange(const Screenshot& a, const Screenshot& b) {
  return TextDifference(a, b, 0, 26, 300, 44);
}

class ProgramSound : public testing::Test {
 protected:
  void SetUp() override {
    install_ = E2EMakeInstall();
    E2ECopyShippedLibrary(install_);
    ChangeLibrary(install_ + "Ferrovane-Library/");
    if (HasFatalFailure()) return;
    capturePath_ = install_ + "capture.wav";
    WriteFile(install_ + "alsoft.conf",
              "[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\n"
              "[wave]\nfile=" +
                  capturePath_ + "\n");
    const Clock::time_point forked = Clock::now();
    ASSERT_TRUE(
        E2EStart(&prog_, install_, {"ALSOFT_CONF=" + install_ + "alsoft.conf", "ALSOFT_DRIVERS"}))
        << E2EStop(&prog_);
    ASSERT_TRUE(E2EWaitForPicture(prog_, 30.0)) << "nothing drawn";
    t0_ = Clock::now();
    forkedAt_ = std::chrono::duration<double>(forked - t0_).count();
  }
  virtual void ChangeLibrary(const std::string& lib) { (void)lib; }
  void TearDown() override {
    if (prog_.pid > 0) E2EStop(&prog_);
    RemoveTree(install_);
  }

  // Seconds since the program was drawing.
  double Now() const { return std::chrono::duration<double>(Clock::now() - t0_).count(); }
  void At(double t) const {
    std::this_thread::sleep_until(
        t0_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t)));
  }
  // Sends keys at time t (or as soon after as the test gets there); returns when they were
  // sent.
  double KeysAt(double t, const std::string& keys) const {
    At(t);
    const double sent = Now();
    E2EKeys(prog_, keys);
    return sent;
  }
  // The speed train 1's bar shows now.
  int Speed() const { return SpeedCells(E2EShot(prog_)); }
  // Polls the screen until train 1's bar shows cells; returns when the shot that showed it
  // was taken, or -1 after seconds.
  double WaitForSpeed(int cells, double seconds) const {
    const double until = Now() + seconds;
    while (Now() < until) {
      const double t = Now();
      if (Speed() >= cells) return t;
      E2ESleep(0.2);
    }
    return -1.0;
  }
  // Polls the screen until the help text's view line differs from before; returns when, or
  // -1 after seconds.
  double WaitForViewLine(const Screenshot& before, double seconds) const {
    const double until = Now() + seconds;
    while (Now() < until) {
      const double t = Now();
      if (ViewLineChange(before, E2EShot(prog_)) > 0.01) return t;
      E2ESleep(0.2);
    }
    return -1.0;
  }

  // Stops the program and reads what the device wrote, placing it on the time line.
  Capture Finish() {
    const double end = Now();
    out_ = E2EStop(&prog_);
    Capture c;
    EXPECT_EQ(ReadCapture(capturePath_, &c), "") << out_;
    captureStart_ = end - c.Seconds();
    // The device opened after the program started and before it reported running, at least
    // 1.5 s before the time line's start: a capture placed elsewhere did not keep pace.
    EXPECT_GT(captureStart_, forkedAt_ - 0.3);
    EXPECT_LT(captureStart_, -1.0);
    EXPECT_EQ(out_.find("ERROR"), std::string::npos) << out_;
    EXPECT_EQ(out_.find("failed"), std::string::npos) << out_;
    return c;
  }
  Spectrum SpectrumOver(const Capture& c, double from, double to) const {
    return SpectrumOf(c, from - captureStart_, to - from);
  }
  // Spectra of windows of len seconds stepping by len / 2 over [from, to].
  std::vector<Spectrum> Windows(const Capture& c, double from, double to, double len) const {
    std::vector<Spectrum> w;
    for (double t = from; t + len <= to + 1e-9; t += len / 2)
      w.push_back(SpectrumOver(c, t, t + len));
    return w;
  }
  float Rms(const Capture& c, double from, double to) const {
    return RmsLevel(c, from - captureStart_, to - captureStart_);
  }

  std::string install_, capturePath_, out_;
  E2EProgram prog_;
  Clock::time_point t0_;
  double forkedAt_ = 0.0;
  double captureStart_ = 0.0;
};

}  // namespace

// At rest in the table view: a thrown turnout clicks, 'W' sounds the selected train's horn
// (train 1) or whistle (train 2), 'B' rings the bell and a second 'B' stops it. One-shots
// start on the key; the bell's gain is set every fifth frame, so its windows keep well clear
// of its keys.
TEST_F(ProgramSound, TurnoutHornWhistleAndBell) {
  const double click = KeysAt(3.0, "t 0 1");
  const double horn = KeysAt(click + 2.5, "w");
  const double whistle = KeysAt(horn + 4.6, "2 w");
  const double bellOn = KeysAt(whistle + 4.9, "b");
  const double bellOff = KeysAt(bellOn + 3.8, "b");
  At(bellOff + 3.6);
  const Capture c = Finish();
  ASSERT_GT(c.Seconds(), bellOff + 3.5);

  // The click: a burst in the metal's band far above that band at rest, over in a moment.
  constexpr double kStep = 0.01, kLen = 0.02;
  double restHigh = 0.0;
  for (double t = 0.3; t < 2.8; t += kStep) {
    restHigh = std::max<double>(restHigh, SpectrumOver(c, t, t + kLen).BandRms(1000, 6000));
  }
  std::vector<double> high;  // from click - 0.1 on, every kStep
  for (double t = click - 0.1; t < click + 2.4; t += kStep) {
    high.push_back(SpectrumOver(c, t, t + kLen).BandRms(1000, 6000));
  }
  const size_t searched = static_cast<size_t>(1.5 / kStep);  // the peak within 1.4 s of the key
  const size_t peak = std::max_element(high.begin(), high.begin() + searched) - high.begin();
  size_t first = peak, last = peak;
  for (size_t i = 0; i < searched; i++) {
    if (high[i] > high[peak] / 2) first = std::min(first, i), last = std::max(last, i);
  }
  const double after = *std::max_element(high.begin() + peak + 40, high.begin() + peak + 90);
  std::printf("click: rest %.5f, peak %.5f at +%.2f s, loud for %.2f s, then %.5f\n", restHigh,
              high[peak], peak * kStep - 0.1, (last - first) * kStep, after);
  EXPECT_GT(high[peak], 8.0 * restHigh);
  EXPECT_LT((last - first) * kStep, 0.3);
  EXPECT_LT(after, high[peak] / 4);

  // Train 1's horn: its lines rise well above rest while the whistle's stay near their rest
  // level, and stop when the 2.2 s sound has played.
  const std::vector<Spectrum> rest = Windows(c, 0.3, 2.8, 0.5);
  const std::vector<Spectrum> hornOn = Windows(c, horn + 0.1, horn + 3.3, 0.5);
  const double restHorn = LinesMax(rest, kHornHz), restWhistle = LinesMax(rest, kWhistleHz);
  const double hornHorn = LinesMax(hornOn, kHornHz), hornWhistle = LinesMax(hornOn, kWhistleHz);
  const double hornAfter = LinesMax(Windows(c, horn + 3.8, horn + 4.5, 0.5), kHornHz);
  std::printf("horn: rest %.5f, sounding %.5f (whistle lines %.5f), after %.5f\n", restHorn,
              hornHorn, hornWhistle, hornAfter);
  EXPECT_GT(hornHorn, 4.0 * restHorn);
  EXPECT_LT(hornWhistle, 2.0 * restWhistle);
  EXPECT_LT(hornAfter, hornHorn / 4);

  // Train 2's whistle, the same way (2.4 s).
  const std::vector<Spectrum> whistleOn = Windows(c, whistle + 0.2, whistle + 3.5, 0.5);
  const double whistleWhistle = LinesMax(whistleOn, kWhistleHz);
  const double whistleHorn = LinesMax(whistleOn, kHornHz);
  const double whistleAfter = LinesMax(Windows(c, whistle + 4.0, whistle + 4.8, 0.5), kWhistleHz);
  std::printf("whistle: rest %.5f, sounding %.5f (horn lines %.5f), after %.5f\n", restWhistle,
              whistleWhistle, whistleHorn, whistleAfter);
  EXPECT_GT(whistleWhistle, 5.0 * restWhistle);
  EXPECT_LT(whistleHorn, whistleWhistle / 3);
  EXPECT_LT(whistleAfter, whistleWhistle / 4);

  // The bell of train 2 rings until 'B' again. A bell strikes every second: each span is
  // measured whole, from a second after its key (its gain follows within five frames).
  const double restBell = Lines(SpectrumOver(c, 0.3, 2.8), kBellHz);
  const double ringing = Lines(SpectrumOver(c, bellOn + 1.0, bellOff + 0.3), kBellHz);
  const double stopped = Lines(SpectrumOver(c, bellOff + 2.5, bellOff + 3.5), kBellHz);
  std::printf("bell: rest %.5f, ringing %.5f, stopped %.5f\n", restBell, ringing, stopped);
  EXPECT_GT(ringing, 4.0 * restBell);
  EXPECT_LT(stopped, ringing / 4);
}

// Train 1 alone (the other two inactive in the layout's train list, so silent), driven with
// the camera following it at a fixed distance (motion match view): only its speed changes what
// is heard. Its engine loop plays at speed / 12.5 x 2.2 held within 0.15 to 2.2, and the
// rolling stock's gain grows with the speed; pause mutes every source and any key brings them
// back; moving the camera out softens everything.
class TrainOneSound : public ProgramSound {
 protected:
  void ChangeLibrary(const std::string& lib) override {
    const std::string path = lib + "Layouts/2-Showcase.layout/Config/TrainCarMngr.xml";
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string active = "<Active>1</Active>";
    size_t at = text.find(active);  // the first train's stays
    for (int k = 0; k < 2; k++) {
      at = text.find(active, at + 1);
      ASSERT_NE(at, std::string::npos) << text;
      text.replace(at, active.size(), "<Active>0</Active>");
    }
    WriteFile(path, text);
  }
};

TEST_F(TrainOneSound, EngineFollowsSpeedPauseMutesDistanceSoftens) {
  Capture loopFile;  // train 1's engine plays the diesel loop
  ASSERT_EQ(ReadCapture(install_ + "Ferrovane-Library/WavData/Engine2_Loop.wav", &loopFile), "");
  const std::vector<Line> lines = LoopLines(loopFile, 12);
  ASSERT_EQ(lines.size(), 12u);

  const Screenshot table = E2EShot(prog_);
  KeysAt(0.2, "space 3");
  const double following = WaitForViewLine(table, 30.0);
  ASSERT_GT(following, 0.0) << "the view did not change";
  // The camera glides for 2.5 s; then the gains follow within five frames.
  const double rest0 = following + 3.5, rest1 = rest0 + 4.0;
  const double throttle = KeysAt(rest1 + 0.1, "bracketright bracketright");
  // The bar shows four from speed 3.5 on; the last half unit takes another seventh of the
  // ticks it took to get there.
  const double reached = WaitForSpeed(4, 100.0);
  ASSERT_GT(reached, 0.0) << "train 1 never reached speed 4";
  const double run0 = reached + 0.25 * (reached - throttle) + 0.5, run1 = run0 + 2.5;
  At(run1);
  const int runSpeed = Speed();
  const double pause = KeysAt(Now() + 0.1, "p");
  const double unpause = KeysAt(pause + 2.8, "Next");  // only ends the pause
  const double zoom = KeysAt(unpause + 2.8, "Prior Prior Prior");
  At(zoom + 7.6);
  const int farSpeed = Speed();
  const Capture c = Finish();
  ASSERT_GT(c.Seconds(), zoom + 7.5);
  EXPECT_EQ(runSpeed, 4);
  EXPECT_EQ(farSpeed, 4) << "still running at the same speed when measured from afar";

  const Spectrum rest = SpectrumOver(c, rest0, rest1), run = SpectrumOver(c, run0, run1);
  const Spectrum paused = SpectrumOver(c, pause + 1.0, pause + 2.6);
  const Spectrum back = SpectrumOver(c, unpause + 1.0, unpause + 2.6);
  // The camera glides out for 2.5 s once the last key is taken.
  const Spectrum far = SpectrumOver(c, zoom + 5.0, zoom + 7.5);

  // The engine's pitch: at rest held at its least, 0.15; at speed 4, 4 / 12.5 x 2.2.
  const double expected = 4.0 / 12.5 * 2.2;
  const double restPitch = PitchOf(rest, lines, 0.1, 0.3);
  const double runPitch = PitchOf(run, lines, 0.3, 1.5);
  std::printf("engine pitch: at rest %.4f, at speed 4 %.4f (expected %.4f)\n", restPitch, runPitch,
              expected);
  EXPECT_NEAR(restPitch, 0.15, 0.03 * 0.15);
  EXPECT_NEAR(runPitch, expected, 0.03 * expected);

  // Levels as heard (A-weighted): at rest the slowed engine plays mostly in the low rumble.
  const double restLevel = rest.AWeightedRms(20, 16000), runLevel = run.AWeightedRms(20, 16000);
  const double pausedLevel = paused.AWeightedRms(20, 16000);
  const double backLevel = back.AWeightedRms(20, 16000), farLevel = far.AWeightedRms(20, 16000);
  const double runAll = Rms(c, run0, run1), pausedAll = Rms(c, pause + 1.0, pause + 2.6);
  const double nearLines = LinesAtPitch(back, lines, expected);
  const double farLines = LinesAtPitch(far, lines, expected);
  std::printf(
      "levels (A): rest %.5f, speed 4 %.5f, paused %.7f, unpaused %.5f, far %.5f; "
      "unweighted: speed 4 %.5f, paused %.7f; engine lines near %.5f, far %.5f\n",
      restLevel, runLevel, pausedLevel, backLevel, farLevel, runAll, pausedAll, nearLines,
      farLines);
  EXPECT_GT(runLevel, 1.8 * restLevel);
  EXPECT_LT(pausedAll, 0.01 * runAll);
  EXPECT_LT(pausedLevel, 0.01 * runLevel);
  EXPECT_GT(backLevel, 0.6 * runLevel);
  EXPECT_LT(backLevel, 1.6 * runLevel);
  // Three steps out put the camera 2.9 times as far: every gain falls with it.
  EXPECT_LT(farLevel, backLevel / 1.8);
  EXPECT_LT(farLines, nearLines / 1.8);
}

// The helicopter's loop plays in the Helicopter Chase View only: opening a layout from that
// view returns to the table view, and the loop ends with it.
TEST_F(ProgramSound, HelicopterLoopEndsWhenALayoutOpensFromTheHelicopterView) {
  constexpr double kWhineHz = 3150.0;  // the turbine's whine in the generated loop
  At(1.0);
  Screenshot before = E2EShot(prog_);
  E2EKeys(prog_, "space 2");
  const double heli = WaitForViewLine(before, 20.0);
  ASSERT_GT(heli, 0.0) << "the helicopter view";
  At(heli + 3.0);
  before = E2EShot(prog_);
  // "Open Layout" -> "2-Showcase", from the right-button menu over the scene.
  ASSERT_TRUE(ChooseFromMenu(prog_, 300, 200, {Entry{0, 3}, Entry{1, 4}}));
  const double opened = WaitForViewLine(before, 30.0);
  ASSERT_GT(opened, 0.0) << "the table view of the opened layout";
  At(opened + 3.0);
  const Capture c = Finish();
  ASSERT_GT(c.Seconds(), opened + 2.8);
  const double rest = ToneLevel(c, 0.3 - captureStart_, 0.6, kWhineHz);
  const double flying = ToneLevel(c, heli + 1.0 - captureStart_, 1.5, kWhineHz);
  const double after = ToneLevel(c, opened + 1.0 - captureStart_, 1.5, kWhineHz);
  std::printf("helicopter whine: table view %.5f, helicopter view %.5f, after opening %.5f\n", rest,
              flying, after);
  EXPECT_GT(flying, 10.0 * rest);
  EXPECT_LT(after, flying / 10.0);
}
