// gen_sounds: synthesises the eleven sounds of the library's "WavData/" folder and writes them
// as 16-bit PCM mono WAV files (the canonical 44-byte header). The build runs it (target
// gen_sounds_run) on the library folder beside the program. Nothing is recorded: everything is
// made here from noise, sines and filters.
//
// Rules that hold for every file:
// - Deterministic: every noise comes from a fixed-seed xorshift generator, nothing reads the
//   clock, so two runs give byte-identical files.
// - Each sound is scaled so that its peak is kPeakLevel (about -3 dBFS); nothing clips.
// - Loops are periodic by construction, so they wrap without a click: every event (a chuff, a
//   firing pulse, a rail click, a rotor thump, a bell strike) is rendered until it has died
//   away and added into the loop modulo its length, which gives the steady state of that event
//   repeating forever; steady noises are filtered circularly (the filter runs over the loop
//   twice and the second pass is kept); steady tones hold a whole number of periods per loop.
// - One-shots start from silence and end in silence.
// The engine loops are played at pitch factors from 0.15 to 2.2; they are made at 44100 Hz so
// that they still have some top when slowed down. The other sounds play at pitch 1, at 22050 Hz.
// Cost: well under a second for all eleven files.
//
// Usage: gen_sounds <library folder>   (writes <library folder>/WavData/*.wav)
// Exit status: 0 when all files were written, 1 on a write failure, 2 for a wrong command line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPeakLevel = 0.70;  // -3.1 dBFS
constexpr int kRateEngine = 44100;
constexpr int kRate = 22050;

using Samples = std::vector<double>;

struct Sound {
  const char* file;
  int rate;
  Samples x;
};

// ---------------------------------------------------------------------------------------------
// Noise

struct Rng {
  uint32_t s;
};

uint32_t RngNext(Rng* r) {
  uint32_t x = r->s;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  r->s = x;
  return x;
}

// Seeds the generator; a zero state would stay zero.
Rng RngMake(uint32_t seed) {
  Rng r{seed * 2654435761u + 0x9e3779b9u};
  if (r.s == 0) r.s = 1;
  for (int i = 0; i < 8; i++) RngNext(&r);
  return r;
}

// Uniform in [0, 1).
double RngUnit(Rng* r) { return (RngNext(r) >> 8) * (1.0 / 16777216.0); }
// Uniform in [-1, 1).
double RngSigned(Rng* r) { return 2.0 * RngUnit(r) - 1.0; }

Samples Noise(size_t n, uint32_t seed) {
  Rng r = RngMake(seed);
  Samples x(n);
  for (double& v : x) v = RngSigned(&r);
  return x;
}

// ---------------------------------------------------------------------------------------------
// Filters (second-order sections after the audio-EQ cookbook, transposed direct form II)

struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1, z2;
};

enum FilterKind { FILTER_LOW, FILTER_HIGH, FILTER_BAND };

Biquad BiquadMake(FilterKind kind, int rate, double hz, double q) {
  const double w = 2.0 * kPi * hz / rate;
  const double cw = std::cos(w), sw = std::sin(w);
  const double alpha = sw / (2.0 * q);
  double b0 = 0, b1 = 0, b2 = 0;
  switch (kind) {
    case FILTER_LOW:
      b0 = (1 - cw) / 2;
      b1 = 1 - cw;
      b2 = (1 - cw) / 2;
      break;
    case FILTER_HIGH:
      b0 = (1 + cw) / 2;
      b1 = -(1 + cw);
      b2 = (1 + cw) / 2;
      break;
    case FILTER_BAND:  // 0 dB at the centre
      b0 = alpha;
      b1 = 0;
      b2 = -alpha;
      break;
  }
  const double a0 = 1 + alpha;
  return Biquad{b0 / a0, b1 / a0, b2 / a0, -2 * cw / a0, (1 - alpha) / a0, 0, 0};
}

double BiquadRun(Biquad* f, double in) {
  const double out = f->b0 * in + f->z1;
  f->z1 = f->b1 * in - f->a1 * out + f->z2;
  f->z2 = f->b2 * in - f->a2 * out;
  return out;
}

// Filters a sound that starts from silence.
Samples Filtered(const Samples& x, FilterKind kind, int rate, double hz, double q) {
  Biquad f = BiquadMake(kind, rate, hz, q);
  Samples y(x.size());
  for (size_t i = 0; i < x.size(); i++) y[i] = BiquadRun(&f, x[i]);
  return y;
}

// Filters one period of a periodic signal: the first pass settles the filter on the loop's
// own end, the second is kept, so the result is periodic too.
Samples FilteredLoop(const Samples& x, FilterKind kind, int rate, double hz, double q) {
  Biquad f = BiquadMake(kind, rate, hz, q);
  for (double v : x) BiquadRun(&f, v);
  Samples y(x.size());
  for (size_t i = 0; i < x.size(); i++) y[i] = BiquadRun(&f, x[i]);
  return y;
}

// Scales x to a root mean square of 1 (silence stays silence).
Samples UnitRms(Samples x) {
  double sum = 0;
  for (double v : x) sum += v * v;
  if (sum <= 0) return x;
  const double k = 1.0 / std::sqrt(sum / x.size());
  for (double& v : x) v *= k;
  return x;
}

// Scales x to a peak of 1 (silence stays silence).
Samples UnitPeak(Samples x) {
  double top = 0;
  for (double v : x) top = std::max(top, std::fabs(v));
  if (top <= 0) return x;
  for (double& v : x) v /= top;
  return x;
}

// ---------------------------------------------------------------------------------------------
// Shapes and mixing

size_t SamplesOf(double seconds, int rate) {
  return static_cast<size_t>(std::lround(seconds * rate));
}

// Rises from 0 to 1 over attack seconds along a half cosine.
double Rise(double t, double attack) {
  if (t <= 0) return 0;
  if (t >= attack) return 1;
  return 0.5 - 0.5 * std::cos(kPi * t / attack);
}

// An event that starts at time 0, rises over attack seconds and decays with time constant tau.
double Strike(double t, double attack, double tau) { return Rise(t, attack) * std::exp(-t / tau); }

// Adds ev (times gain) into the loop from sample start on, wrapping around as often as needed.
void AddWrapped(Samples* loop, size_t start, const Samples& ev, double gain) {
  const size_t n = loop->size();
  for (size_t j = 0; j < ev.size(); j++) (*loop)[(start + j) % n] += gain * ev[j];
}

void AddInto(Samples* x, size_t start, const Samples& ev, double gain) {
  for (size_t j = 0; j < ev.size() && start + j < x->size(); j++) (*x)[start + j] += gain * ev[j];
}

// A sine of nearly hz that holds a whole number of periods in a loop of n samples.
double LoopSine(double hz, size_t i, size_t n, int rate, double phase) {
  const uint64_t k = std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(hz * n / rate)));
  const uint64_t turn = (k * i) % n;
  return std::sin(2.0 * kPi * static_cast<double>(turn) / n + phase);
}

// A damped resonance rung by an impulse at time 0.
Samples Ring(int rate, double seconds, double hz, double tau, double phase) {
  Samples x(SamplesOf(seconds, rate));
  for (size_t i = 0; i < x.size(); i++) {
    const double t = static_cast<double>(i) / rate;
    x[i] = std::exp(-t / tau) * std::sin(2.0 * kPi * hz * t + phase);
  }
  return x;
}

// Fades the first and last seconds of a one-shot to silence.
void FadeEnds(Samples* x, int rate, double in, double out) {
  const size_t nIn = SamplesOf(in, rate), nOut = SamplesOf(out, rate);
  for (size_t i = 0; i < nIn && i < x->size(); i++) (*x)[i] *= Rise(static_cast<double>(i), nIn);
  for (size_t i = 0; i < nOut && i < x->size(); i++) {
    (*x)[x->size() - 1 - i] *= Rise(static_cast<double>(i), nOut);
  }
}

// Removes the mean of a loop (a constant offset would thump when the loop starts and stops).
void RemoveMean(Samples* x) {
  double sum = 0;
  for (double v : *x) sum += v;
  const double mean = sum / x->size();
  for (double& v : *x) v -= mean;
}

void ScaleToPeak(Samples* x, double peak) {
  double top = 0;
  for (double v : *x) top = std::max(top, std::fabs(v));
  if (top <= 0) return;
  for (double& v : *x) v *= peak / top;
}

// ---------------------------------------------------------------------------------------------
// Steam: four exhaust beats per driving-wheel turn, each a burst of hissing noise with a low
// body, over a faint steady hiss. One turn per loop.

Samples SteamChuff(int rate, uint32_t seed) {
  const size_t n = SamplesOf(1.0, rate);
  const Samples white = Noise(n, seed);
  const Samples hiss = UnitRms(Filtered(white, FILTER_BAND, rate, 1500, 0.5));
  const Samples air = UnitRms(Filtered(white, FILTER_HIGH, rate, 4500, 0.7));
  const Samples bodyNoise = Noise(n, seed + 7);
  const Samples body = UnitRms(
      Filtered(Filtered(bodyNoise, FILTER_LOW, rate, 220, 0.8), FILTER_LOW, rate, 220, 0.8));
  Samples x(n);
  for (size_t i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / rate;
    const double blast = Strike(t, 0.008, 0.065) + 0.22 * Strike(t, 0.02, 0.16);
    x[i] = blast * (hiss[i] + 0.45 * air[i]) + 0.9 * Strike(t, 0.012, 0.055) * body[i];
  }
  return x;
}

Sound MakeSteamLoop() {
  const int rate = kRateEngine;
  const size_t n = SamplesOf(1.0, rate);
  Samples loop(n, 0.0);
  const double at[4] = {0.04, 0.295, 0.535, 0.79};  // a little uneven, as real valve gear is
  const double gain[4] = {1.0, 0.78, 0.92, 0.74};
  for (int b = 0; b < 4; b++) {
    AddWrapped(&loop, SamplesOf(at[b], rate), SteamChuff(rate, 101 + b), gain[b]);
  }
  const Samples leak = UnitRms(FilteredLoop(Noise(n, 150), FILTER_HIGH, rate, 3000, 0.7));
  const Samples roar = UnitRms(FilteredLoop(Noise(n, 151), FILTER_LOW, rate, 350, 0.7));
  for (size_t i = 0; i < n; i++) loop[i] += 0.05 * leak[i] + 0.06 * roar[i];
  RemoveMean(&loop);
  ScaleToPeak(&loop, kPeakLevel);
  return Sound{"Engine1_Loop.wav", rate, loop};
}

// ---------------------------------------------------------------------------------------------
// Diesel: firing pulses of an eight-cylinder engine, each a thud rung through the block's
// resonances, slightly uneven from cylinder to cylinder, over a low drone and combustion noise
// that swells with each firing. Eight engine cycles per loop.

constexpr size_t kDieselPulse = 672;  // samples between firings at 44100 Hz: 65.6 Hz
constexpr int kDieselCylinders = 8;
constexpr int kDieselCycles = 8;

Samples DieselFiring(int rate, uint32_t seed) {
  const size_t n = SamplesOf(0.14, rate);
  Samples kick(n, 0.0);
  Rng r = RngMake(seed);
  const size_t burst = SamplesOf(0.004, rate);
  for (size_t i = 0; i < burst; i++) kick[i] = RngSigned(&r) * std::sin(kPi * i / burst);
  struct Mode {
    double hz, q, gain;
  };
  const Mode modes[] = {
      {110, 4.0, 1.0}, {260, 4.0, 0.5}, {520, 4.0, 0.3}, {1150, 4.0, 0.15}, {2400, 3.0, 0.07}};
  Samples x(n, 0.0);
  for (const Mode& m : modes) {
    const Samples y = UnitPeak(Filtered(kick, FILTER_BAND, rate, m.hz, m.q));
    for (size_t i = 0; i < n; i++) x[i] += m.gain * y[i];
  }
  return x;
}

Sound MakeDieselLoop() {
  const int rate = kRateEngine;
  const size_t cycle = kDieselPulse * kDieselCylinders;
  const size_t n = cycle * kDieselCycles;
  Samples loop(n, 0.0);
  const double cylGain[kDieselCylinders] = {1.0, 0.84, 0.95, 0.78, 0.97, 0.82, 0.9, 0.76};
  for (size_t k = 0; k < n / kDieselPulse; k++) {
    AddWrapped(&loop, k * kDieselPulse + kDieselPulse / 3, DieselFiring(rate, 300 + k),
               cylGain[k % kDieselCylinders]);
  }
  // Combustion noise swelling after each firing, a low drone on the engine's orders and a
  // faint turbocharger whine.
  const Samples grit = UnitRms(FilteredLoop(Noise(n, 390), FILTER_LOW, rate, 2500, 0.7));
  for (size_t i = 0; i < n; i++) {
    const size_t sinceFiring = (i + kDieselPulse - kDieselPulse / 3) % kDieselPulse;
    const double swell = 0.35 + std::exp(-static_cast<double>(sinceFiring) / (0.004 * rate));
    const double drone = 0.12 * LoopSine(rate / double(cycle) * 4, i, n, rate, 0.3) +
                         0.2 * LoopSine(rate / double(kDieselPulse), i, n, rate, 1.1) +
                         0.08 * LoopSine(rate / double(kDieselPulse) * 2, i, n, rate, 2.0);
    const double whine =
        0.025 * LoopSine(1870, i, n, rate, 0.0) * (1.0 + 0.2 * std::sin(2 * kPi * i / double(n)));
    loop[i] += 0.3 * swell * grit[i] + drone + whine;
  }
  loop = FilteredLoop(loop, FILTER_LOW, rate, 3500, 0.7);
  RemoveMean(&loop);
  ScaleToPeak(&loop, kPeakLevel);
  return Sound{"Engine2_Loop.wav", rate, loop};
}

// ---------------------------------------------------------------------------------------------
// Whistle: three pipes sounding a sixth chord, each nearly a pure tone with a breath of
// steam noise around it; the pitch rises as the steam pressure builds and sags at the close.

constexpr double kWhistleHz[3] = {392.0, 493.9, 659.3};

Sound MakeWhistle(const char* file, double seconds, uint32_t seed) {
  const int rate = kRate;
  const size_t n = SamplesOf(seconds, rate);
  const double attack = 0.12, release = 0.22;
  const Samples wobble = UnitRms(Filtered(Noise(n, seed), FILTER_LOW, rate, 4, 0.7));
  const Samples white = Noise(n, seed + 1);
  const Samples hiss = UnitRms(Filtered(white, FILTER_BAND, rate, 3000, 0.6));
  Samples breath[3];
  for (int p = 0; p < 3; p++)
    breath[p] = UnitRms(Filtered(white, FILTER_BAND, rate, kWhistleHz[p], 12));
  const double pipeGain[3] = {1.0, 0.8, 0.62};
  const double detune[3] = {1.0, 1.0009, 0.9993};
  double phase[3] = {0.0, 1.3, 2.6};
  Samples x(n);
  for (size_t i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / rate;
    const double left = seconds - t;
    const double env = Rise(t, attack) * Rise(left, release);
    const double closing = left < release ? 1.0 - left / release : 0.0;
    const double bend =
        (1.0 - 0.035 * std::exp(-t / 0.08)) * (1.0 - 0.02 * closing) * (1.0 + 0.0015 * wobble[i]);
    double s = 0;
    for (int p = 0; p < 3; p++) {
      phase[p] += 2.0 * kPi * kWhistleHz[p] * detune[p] * bend / rate;
      s += pipeGain[p] *
           (std::sin(phase[p]) + 0.1 * std::sin(2 * phase[p]) + 0.04 * std::sin(3 * phase[p]));
      s += 0.06 * pipeGain[p] * breath[p][i];
    }
    const double chiff = 0.3 * Strike(t, 0.01, 0.05);
    x[i] = env * s + (0.05 * env + chiff) * hiss[i];
  }
  FadeEnds(&x, rate, 0.002, 0.002);
  ScaleToPeak(&x, kPeakLevel);
  return Sound{file, rate, x};
}

// ---------------------------------------------------------------------------------------------
// Horn: four reed chimes of an air horn, each two slightly detuned voices of a bright,
// square-leaning tone made of harmonics (built up to 9 kHz, so nothing folds back). The horn
// blooms: its pitch settles and its top opens during the attack.

constexpr double kHornHz[4] = {311.1, 370.0, 415.3, 493.9};

Sound MakeHorn(const char* file, double seconds, uint32_t seed) {
  const int rate = kRate;
  const size_t n = SamplesOf(seconds, rate);
  const double attack = 0.04, release = 0.08;
  const Samples air = UnitRms(Filtered(Noise(n, seed), FILTER_BAND, rate, 1800, 0.8));
  const double chimeGain[4] = {1.0, 0.9, 0.85, 0.8};
  double phase[4][2] = {{0.0, 0.7}, {1.9, 2.4}, {3.1, 0.2}, {4.4, 5.0}};
  const double spread[2] = {0.9975, 1.0025};
  // Level of each harmonic at full brightness, from the chime's nominal pitch.
  std::vector<double> level[4];
  for (int c = 0; c < 4; c++) {
    for (int k = 1; kHornHz[c] * 1.01 * k < 9000.0; k++) {
      const double f = kHornHz[c] * k;
      const double formant = 1.0 + 1.2 * std::exp(-((f - 1500) / 800) * ((f - 1500) / 800));
      const double odd = (k % 2) ? 1.0 : 0.55;
      const double top = 1.0 / (1.0 + (f / 4000) * (f / 4000));
      level[c].push_back(chimeGain[c] * odd * formant * top / std::pow(k, 0.85));
    }
  }
  Samples x(n, 0.0);
  for (size_t i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / rate;
    const double left = seconds - t;
    const double env = Rise(t, attack) * Rise(left, release);
    const double bend = 1.0 - 0.04 * std::exp(-t / 0.03);
    const double bright = 0.3 + 0.7 * Rise(t, 0.09);  // the top opens during the attack
    double s = 0;
    for (int c = 0; c < 4; c++) {
      for (int v = 0; v < 2; v++) {
        phase[c][v] += 2.0 * kPi * kHornHz[c] * spread[v] * bend / rate;
        // sin(k a) by the recurrence sin(k a) = 2 cos(a) sin((k-1) a) - sin((k-2) a).
        const double twoCos = 2.0 * std::cos(phase[c][v]);
        double prev = 0.0, cur = std::sin(phase[c][v]), tilt = 1.0;
        for (double l : level[c]) {
          s += l * tilt * cur;
          const double next = twoCos * cur - prev;
          prev = cur;
          cur = next;
          tilt *= bright;
        }
      }
    }
    x[i] = env * (s + 0.15 * air[i]);
  }
  FadeEnds(&x, rate, 0.002, 0.002);
  ScaleToPeak(&x, kPeakLevel);
  return Sound{file, rate, x};
}

// ---------------------------------------------------------------------------------------------
// Rolling stock: wheels over rail joints, "clickety-clack": at each joint the two axles of one
// truck click, then the two axles of the next car's truck clack, over the rumble of the train.

Samples RailClick(int rate, uint32_t seed, int heavy) {
  const size_t n = SamplesOf(0.25, rate);
  Rng r = RngMake(seed);
  Samples kick(n, 0.0);
  for (size_t i = 0; i < 12; i++) kick[i] = RngSigned(&r) * (1.0 - i / 12.0);
  const double ring[3] = {heavy ? 1700.0 : 2300.0, heavy ? 2900.0 : 3600.0,
                          heavy ? 4300.0 : 5100.0};
  Samples metal(n, 0.0);
  for (int m = 0; m < 3; m++) {
    const Samples y =
        UnitPeak(Filtered(kick, FILTER_BAND, rate, ring[m] * (1.0 + 0.03 * RngSigned(&r)), 8));
    for (size_t i = 0; i < n; i++)
      metal[i] += (1.0 - 0.25 * m) * y[i] * std::exp(-static_cast<double>(i) / (0.012 * rate));
  }
  metal = UnitPeak(metal);
  const Samples thud = Ring(rate, 0.25, heavy ? 82.0 : 100.0, 0.03, 0.0);
  const Samples knock = UnitPeak(Filtered(Noise(n, seed + 5), FILTER_LOW, rate, 600, 0.8));
  const Samples crack = UnitPeak(Filtered(Noise(n, seed + 6), FILTER_HIGH, rate, 1200, 0.7));
  Samples x(n);
  for (size_t i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / rate;
    x[i] = Rise(t, 0.0005) *
           (0.8 * metal[i] + (heavy ? 0.9 : 0.6) * thud[i] + 0.5 * std::exp(-t / 0.02) * knock[i] +
            0.4 * std::exp(-t / 0.005) * crack[i]);
  }
  return x;
}

Sound MakeTrainCarsLoop() {
  const int rate = kRate;
  const size_t n = SamplesOf(2.0, rate);
  Samples loop(n, 0.0);
  const int joints = 3;
  const double axle[4] = {0.0, 0.07, 0.22, 0.29};  // click click ... clack clack
  const double jointGain[joints] = {1.0, 0.86, 0.94};
  for (int j = 0; j < joints; j++) {
    const size_t at = j * (n / joints) + SamplesOf(0.1, rate);
    for (int a = 0; a < 4; a++) {
      const int heavy = a >= 2;
      AddWrapped(&loop, at + SamplesOf(axle[a], rate), RailClick(rate, 500 + 4 * j + a, heavy),
                 jointGain[j] * (heavy ? 1.0 : 0.9) * (a % 2 ? 0.95 : 1.0));
    }
  }
  const Samples low = Noise(n, 560);
  const Samples rumble = UnitRms(
      FilteredLoop(FilteredLoop(low, FILTER_LOW, rate, 140, 0.7), FILTER_LOW, rate, 140, 0.7));
  const Samples roar = UnitRms(FilteredLoop(Noise(n, 561), FILTER_BAND, rate, 700, 0.6));
  for (size_t i = 0; i < n; i++) {
    const double sway =
        1.0 + 0.15 * LoopSine(0.5, i, n, rate, 0.0) + 0.08 * LoopSine(1.5, i, n, rate, 1.0);
    loop[i] += sway * (0.06 * rumble[i] + 0.03 * roar[i]);
  }
  RemoveMean(&loop);
  ScaleToPeak(&loop, kPeakLevel);
  return Sound{"TrainCars_Loop.wav", rate, loop};
}

// ---------------------------------------------------------------------------------------------
// Helicopter: the main rotor's blade thumps five times a second over the turbine's whine and
// the rush of the rotor wash.

Samples RotorThump(int rate, uint32_t seed) {
  const size_t n = SamplesOf(0.35, rate);
  const Samples white = Noise(n, seed);
  const Samples low = UnitRms(Filtered(white, FILTER_LOW, rate, 380, 0.9));
  const Samples slap = UnitRms(Filtered(white, FILTER_HIGH, rate, 1500, 0.7));
  const Samples boom = Ring(rate, 0.35, 64.0, 0.045, 0.0);
  Samples x(n);
  for (size_t i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / rate;
    x[i] = Strike(t, 0.003, 0.03) * low[i] + 0.15 * Strike(t, 0.001, 0.008) * slap[i] +
           1.2 * Rise(t, 0.004) * boom[i];
  }
  return x;
}

Sound MakeFlyingLoop() {
  const int rate = kRate;
  const size_t n = SamplesOf(2.0, rate);
  Samples loop(n, 0.0);
  const int thumps = 10;
  for (int b = 0; b < thumps; b++) {
    AddWrapped(&loop, b * (n / thumps) + SamplesOf(0.05, rate), RotorThump(rate, 700 + b),
               b % 2 ? 0.92 : 1.0);
  }
  const Samples wash = UnitRms(FilteredLoop(Noise(n, 760), FILTER_LOW, rate, 900, 0.7));
  for (size_t i = 0; i < n; i++) {
    const double beat = LoopSine(5.0, i, n, rate, 0.0);
    const double whine = 0.05 * LoopSine(3150, i, n, rate, 0.0) +
                         0.02 * LoopSine(6300, i, n, rate, 0.5) +
                         0.02 * LoopSine(1575, i, n, rate, 1.5);
    loop[i] += whine * (1.0 + 0.15 * beat) + 0.14 * (1.0 + 0.3 * beat) * wash[i];
  }
  RemoveMean(&loop);
  ScaleToPeak(&loop, kPeakLevel);
  return Sound{"FlyingSound_Loop.wav", rate, loop};
}

// ---------------------------------------------------------------------------------------------
// Bell: a locomotive bell swung about once a second; each strike rings the bell's inharmonic
// partials (each a close pair that beats slowly), the higher ones dying sooner.

constexpr double kBellHz = 540.0;

struct BellPartial {
  double ratio, gain, tau;
};

constexpr BellPartial kBellPartials[] = {{0.5, 0.35, 1.6}, {1.0, 1.0, 1.1},  {1.2, 0.6, 0.8},
                                         {1.5, 0.45, 0.6}, {2.0, 0.5, 0.5},  {2.7, 0.4, 0.3},
                                         {3.0, 0.3, 0.25}, {4.2, 0.2, 0.15}, {5.4, 0.12, 0.1}};

Samples BellStrike(int rate, uint32_t seed) {
  const size_t n = SamplesOf(10.0, rate);
  Rng r = RngMake(seed);
  Samples x(n, 0.0);
  for (const BellPartial& p : kBellPartials) {
    const double hz = kBellHz * p.ratio;
    for (int half = 0; half < 2; half++) {  // the main tone, and a weaker one 0.7 Hz above
      const double f = hz + (half ? 0.7 : 0.0);
      const double g = half ? 0.3 : 1.0;
      const double ph = 2.0 * kPi * RngUnit(&r);
      for (size_t i = 0; i < n; i++) {
        const double t = static_cast<double>(i) / rate;
        x[i] += g * p.gain * std::exp(-t / p.tau) * std::sin(2.0 * kPi * f * t + ph);
      }
    }
  }
  const Samples tick = UnitRms(Filtered(Noise(n, seed + 1), FILTER_BAND, rate, 3200, 1.5));
  for (size_t i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / rate;
    x[i] = Rise(t, 0.0015) * x[i] + 0.25 * Strike(t, 0.0005, 0.004) * tick[i];
  }
  return x;
}

Sound MakeBellLoop() {
  const int rate = kRate;
  const size_t n = SamplesOf(2.0, rate);
  Samples loop(n, 0.0);
  AddWrapped(&loop, SamplesOf(0.05, rate), BellStrike(rate, 800), 1.0);
  AddWrapped(&loop, SamplesOf(1.05, rate), BellStrike(rate, 801), 0.9);
  RemoveMean(&loop);
  ScaleToPeak(&loop, kPeakLevel);
  return Sound{"BellLoop.wav", rate, loop};
}

// ---------------------------------------------------------------------------------------------
// Crash: cars piling into each other: a few impacts, each a burst of noise that rings a bank
// of metal modes, a heavy low thump at the first, then a rattle of loose parts dying away.

Sound MakeCrash() {
  const int rate = kRate;
  const size_t n = SamplesOf(2.0, rate);
  Samples x(n, 0.0);
  Rng r = RngMake(900);
  struct Mode {
    double hz, tau, gain;
  };
  std::vector<Mode> modes;
  for (int m = 0; m < 36; m++) {
    const double hz = 250.0 * std::pow(28.0, RngUnit(&r));  // 250 Hz to 7 kHz
    const double tau = 0.14 + 0.5 * RngUnit(&r) * std::sqrt(250.0 / hz);
    modes.push_back(Mode{hz, tau, 0.3 + 0.7 * RngUnit(&r)});
  }
  const double hitAt[4] = {0.02, 0.11, 0.23, 0.41};
  const double hitGain[4] = {1.0, 0.7, 0.55, 0.35};
  for (int h = 0; h < 4; h++) {
    const size_t at = SamplesOf(hitAt[h], rate);
    const size_t len = SamplesOf(1.6, rate);
    Samples metal(len, 0.0);
    for (const Mode& m : modes) {
      const double ph = 2.0 * kPi * RngUnit(&r);
      const double g = m.gain * (0.4 + 0.6 * RngUnit(&r));
      for (size_t i = 0; i < len; i++) {
        const double t = static_cast<double>(i) / rate;
        metal[i] += g * std::exp(-t / m.tau) * std::sin(2.0 * kPi * m.hz * t + ph);
      }
    }
    metal = UnitRms(metal);
    const Samples burst = UnitRms(Filtered(Noise(len, 910 + h), FILTER_HIGH, rate, 600, 0.7));
    for (size_t i = 0; i < len; i++) {
      const double t = static_cast<double>(i) / rate;
      metal[i] = Rise(t, 0.001) *
                 (0.5 * metal[i] * std::exp(-t / 0.5) + 0.9 * std::exp(-t / 0.045) * burst[i]);
    }
    AddInto(&x, at, metal, hitGain[h]);
  }
  // The thump: a low body falling in pitch, and a rumble under it.
  const Samples rumble = UnitRms(
      Filtered(Filtered(Noise(n, 950), FILTER_LOW, rate, 160, 0.7), FILTER_LOW, rate, 160, 0.7));
  double ph = 0;
  for (size_t i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / rate;
    const double tt = t - hitAt[0];
    if (tt < 0) continue;
    ph += 2.0 * kPi * (45.0 + 45.0 * std::exp(-tt / 0.12)) / rate;
    x[i] += 2.2 * Strike(tt, 0.004, 0.16) * std::sin(ph) + 1.0 * Strike(tt, 0.01, 0.3) * rumble[i];
  }
  // The rattle: small clicks, sparser and softer as it settles.
  for (int c = 0; c < 40; c++) {
    const double t = 0.3 + 1.1 * std::pow(RngUnit(&r), 1.6);
    const double g = 0.25 * std::exp(-(t - 0.3) / 0.35) * (0.5 + RngUnit(&r));
    Samples tick = Filtered(Noise(SamplesOf(0.03, rate), 960 + c), FILTER_BAND, rate,
                            1500 + 4000 * RngUnit(&r), 6);
    for (size_t i = 0; i < tick.size(); i++)
      tick[i] *= std::exp(-static_cast<double>(i) / (0.004 * rate));
    AddInto(&x, SamplesOf(t, rate), UnitRms(tick), g);
  }
  FadeEnds(&x, rate, 0.001, 0.25);
  ScaleToPeak(&x, kPeakLevel);
  return Sound{"Crash.wav", rate, x};
}

// ---------------------------------------------------------------------------------------------
// Turnout: the point motor throws: a sharp click as it lets go, then a slightly heavier one as
// the points strike the stock rail.

Samples PointClick(int rate, uint32_t seed, double pitch) {
  const size_t n = SamplesOf(0.08, rate);
  Rng r = RngMake(seed);
  Samples kick(n, 0.0);
  for (size_t i = 0; i < 8; i++) kick[i] = RngSigned(&r) * (1.0 - i / 8.0);
  const double ring[3] = {1300.0, 2800.0, 4600.0};
  const double tau[3] = {0.012, 0.008, 0.005};
  Samples x(n, 0.0);
  for (int m = 0; m < 3; m++) {
    const Samples y = UnitRms(Filtered(kick, FILTER_BAND, rate, ring[m] * pitch, 18));
    for (size_t i = 0; i < n; i++)
      x[i] += (0.6 - 0.1 * m) * y[i] * std::exp(-static_cast<double>(i) / (tau[m] * rate));
  }
  const Samples body = Ring(rate, 0.08, 230.0 * pitch, 0.015, 0.0);
  for (size_t i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / rate;
    x[i] = Rise(t, 0.0003) * (x[i] + 0.7 * body[i] + 0.6 * std::exp(-t / 0.0015) * kick[i] * 8);
  }
  return x;
}

Sound MakeTurnout() {
  const int rate = kRate;
  const size_t n = SamplesOf(0.25, rate);
  Samples x(n, 0.0);
  AddInto(&x, SamplesOf(0.01, rate), PointClick(rate, 1000, 1.0), 0.8);
  AddInto(&x, SamplesOf(0.062, rate), PointClick(rate, 1001, 0.85), 1.0);
  FadeEnds(&x, rate, 0.0005, 0.05);
  ScaleToPeak(&x, kPeakLevel);
  return Sound{"Turnout.wav", rate, x};
}

// ---------------------------------------------------------------------------------------------
// Writing

void Put16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xff));
  s->push_back(static_cast<char>((v >> 8) & 0xff));
}

void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

// A 16-bit PCM mono WAV image with the canonical 44-byte header.
std::string WavImage(const Sound& s) {
  const uint32_t dataBytes = static_cast<uint32_t>(s.x.size() * 2);
  std::string w = "RIFF";
  Put32(&w, 36 + dataBytes);
  w += "WAVEfmt ";
  Put32(&w, 16);
  Put16(&w, 1);  // PCM
  Put16(&w, 1);  // mono
  Put32(&w, static_cast<uint32_t>(s.rate));
  Put32(&w, static_cast<uint32_t>(s.rate * 2));
  Put16(&w, 2);
  Put16(&w, 16);
  w += "data";
  Put32(&w, dataBytes);
  for (double v : s.x) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    Put16(&w, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(q))));
  }
  return w;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_sounds <library folder>\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/WavData/";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "gen_sounds: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  const Sound sounds[] = {MakeSteamLoop(),
                          MakeDieselLoop(),
                          MakeWhistle("WhistleShort.wav", 0.8, 200),
                          MakeWhistle("WhistleLong.wav", 2.4, 210),
                          MakeHorn("TootShort.wav", 0.6, 220),
                          MakeHorn("TootLong.wav", 2.2, 230),
                          MakeTrainCarsLoop(),
                          MakeFlyingLoop(),
                          MakeBellLoop(),
                          MakeCrash(),
                          MakeTurnout()};
  for (const Sound& s : sounds) {
    const std::string path = dir + s.file;
    if (!WriteFileBytes(path, WavImage(s))) {
      std::fprintf(stderr, "gen_sounds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
