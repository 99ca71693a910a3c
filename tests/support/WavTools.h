// WAV files for the sound tests: tone files and hand-assembled chunk lists to load, and the
// reading and measuring of what OpenAL Soft's "wave" device captured (the sound module's own
// tests and the end-to-end tests of the running program share them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A "fmt " chunk body for PCM (format 1) or another format code.
std::string WavFmtBody(int format, int channels, int rate, int bits);
// One chunk: tag, little-endian size, body, and a pad byte when the size is odd.
std::string WavChunk(const char* tag, const std::string& body);
// "RIFF", the size of what follows, "WAVE", then the chunks.
std::string WavRiff(const std::string& chunks);
// Sample bytes of a sine tone of freq Hz, amplitude 0..1, 8- or 16-bit, every channel alike.
std::string WavToneSamples(float freq, float seconds, int rate, int channels, int bits,
                           float amplitude);
// A whole PCM WAV file of a sine tone.
std::string WavTone(float freq, float seconds, int rate = 22050, int channels = 1, int bits = 16,
                    float amplitude = 0.5f);

// Captured sound, mixed down to one channel of -1..1 samples.
struct Capture {
  int rate = 0;
  std::vector<float> mono;
  double Seconds() const { return rate > 0 ? static_cast<double>(mono.size()) / rate : 0.0; }
};

// Reads a PCM (8/16/32-bit), float or extensible WAV file; the data runs to the end of the
// file when its size field was never filled in. Empty string on success, else the reason.
std::string ReadCapture(const std::string& path, Capture* out);
// Amplitude of a sine of freq Hz in the span (Hann window and Goertzel filter).
float ToneLevel(const Capture& c, double startSec, double lenSec, float freq);
// Smallest and largest tone amplitude over consecutive 40 ms windows of [fromSec, toSec).
float ToneMin(const Capture& c, double fromSec, double toSec, float freq);
float ToneMax(const Capture& c, double fromSec, double toSec, float freq);
// Root mean square of the samples in [fromSec, toSec).
float RmsLevel(const Capture& c, double fromSec, double toSec);

// The spectrum of a span of a capture: Hann window, zero-padded to a power of two at least
// twice the span, so bins lie closer than the window's resolution.
struct Spectrum {
  double binHz = 0.0;
  std::vector<float> amp;  // a sine of amplitude A centred on a bin reads about A there
  double bandScale = 0.0;  // turns a sum of squared amplitudes into mean power

  // Amplitude of a sine of hz: the largest of the bin nearest hz and its two neighbours.
  float At(double hz) const;
  // The largest amplitude between loHz and hiHz.
  float Peak(double loHz, double hiHz) const;
  // Root mean square of what lies between loHz and hiHz.
  float BandRms(double loHz, double hiHz) const;
  // The same weighted as the ear hears (the A-weighting curve, 0 dB at 1 kHz), so a sound
  // that moves from low rumble into the midrange reads louder at the same power.
  float AWeightedRms(double loHz, double hiHz) const;
};
Spectrum SpectrumOf(const Capture& c, double startSec, double lenSec);
