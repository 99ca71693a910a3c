/*
 * Builds PCM WAV data in memory and reads WAV files back into mono samples whose loudness, overall
 * or at one frequency, can be measured. Building nests outward: samples and a format body become
 * chunks, and the chunks go inside one RIFF wrapper. Reading walks the same chunk layout and fills
 * the capture's rate and mono, the two fields the level functions work from. Those functions take
 * times in seconds and turn them into sample indexes with the rate.
 */
#include "WavTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Low byte first, whatever the host's byte order; bits above the low 16 are dropped.
void Put16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xff));
  s->push_back(static_cast<char>((v >> 8) & 0xff));
}

void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

// The uint8_t casts keep a byte of 0x80 or more from sign-extending over the other bits. The
// caller must ensure that at + 1 is inside s.
uint32_t Get16(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8);
}

uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | (Get16(s, at + 2) << 16); }

constexpr double kWindowSec = 0.040;

}  // namespace

std::string WavFmtBody(int format, int channels, int rate, int bits) {
  std::string b;
  // Bytes per frame: 2 channels of 16 bits give 4, so at 48000 Hz the byte rate is 192000.
  const int block = channels * bits / 8;
  Put16(&b, static_cast<uint32_t>(format));
  Put16(&b, static_cast<uint32_t>(channels));
  Put32(&b, static_cast<uint32_t>(rate));
  Put32(&b, static_cast<uint32_t>(rate * block));
  Put16(&b, static_cast<uint32_t>(block));
  Put16(&b, static_cast<uint32_t>(bits));
  return b;
}

std::string WavChunk(const char* tag, const std::string& body) {
  std::string c(tag, 4);
  Put32(&c, static_cast<uint32_t>(body.size()));
  c += body;
  // Chunks start on even offsets; the pad byte is not counted in the size written above.
  if (body.size() & 1u) c.push_back('\0');
  return c;
}

std::string WavRiff(const std::string& chunks) {
  std::string f = "RIFF";
  // The RIFF size covers the "WAVE" tag and the chunks, but not the 8 bytes before it.
  Put32(&f, static_cast<uint32_t>(4 + chunks.size()));
  return f + "WAVE" + chunks;
}

std::string WavToneSamples(float freq, float seconds, int rate, int channels, int bits,
                           float amplitude) {
  std::string d;
  const int frames = static_cast<int>(std::lround(seconds * rate));
  for (int n = 0; n < frames; n++) {
    const double v = amplitude * std::sin(2.0 * M_PI * freq * n / rate);
    for (int ch = 0; ch < channels; ch++) {
      if (bits == 8) {
        // 8-bit WAV samples are unsigned around 128, so amplitude 1 spans 1 to 255; 16-bit ones
        // are signed around 0.
        d.push_back(static_cast<char>(static_cast<uint8_t>(std::lround(128.0 + 127.0 * v))));
      } else {
        Put16(&d, static_cast<uint16_t>(static_cast<int16_t>(std::lround(32767.0 * v))));
      }
    }
  }
  return d;
}

std::string WavTone(float freq, float seconds, int rate, int channels, int bits,
                    float amplitude) {
  return WavRiff(WavChunk("fmt ", WavFmtBody(1, channels, rate, bits)) +
                 WavChunk("data", WavToneSamples(freq, seconds, rate, channels, bits, amplitude)));
}

// Returns an empty string on success, otherwise the reason. Decoding happens on meeting the data
// chunk, so the fmt chunk has to come before it.
std::string ReadCapture(const std::string& path, Capture* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open " + path;
  const std::string f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (f.size() < 12 || f.compare(0, 4, "RIFF") != 0 || f.compare(8, 4, "WAVE") != 0) {
    return "not a RIFF WAVE file";
  }
  int format = 0, channels = 0, bits = 0;
  out->rate = 0;
  out->mono.clear();
  size_t at = 12;
  while (at + 8 <= f.size()) {
    const std::string tag = f.substr(at, 4);
    size_t size = Get32(f, at + 4);
    const size_t body = at + 8;
    if (tag == "fmt " && size >= 16 && body + 16 <= f.size()) {
      format = static_cast<int>(Get16(f, body));
      channels = static_cast<int>(Get16(f, body + 2));
      out->rate = static_cast<int>(Get32(f, body + 4));
      bits = static_cast<int>(Get16(f, body + 14));
      // In the extensible format the real format code is the first two bytes of the subformat
      // field, at offset 24.
      if (format == 0xfffe && size >= 26) format = static_cast<int>(Get16(f, body + 24));
    } else if (tag == "data") {
      // A zero size or one running past the end of the file is taken as everything that remains.
      if (size == 0 || body + size > f.size()) size = f.size() - body;
      if (channels <= 0 || (bits != 8 && bits != 16 && bits != 32)) return "unsupported format";
      const size_t frameBytes = static_cast<size_t>(channels) * bits / 8;
      for (size_t p = body; p + frameBytes <= body + size; p += frameBytes) {
        double sum = 0.0;
        for (int ch = 0; ch < channels; ch++) {
          const size_t q = p + static_cast<size_t>(ch) * bits / 8;
          if (bits == 8) {
            sum += (static_cast<uint8_t>(f[q]) - 128.0) / 128.0;
          } else if (bits == 16) {
            sum += static_cast<int16_t>(Get16(f, q)) / 32768.0;
          } else if (format == 3) {
            const uint32_t u = Get32(f, q);
            float v;
            std::memcpy(&v, &u, sizeof(v));
            sum += v;
          } else {
            sum += static_cast<int32_t>(Get32(f, q)) / 2147483648.0;
          }
        }
        // Averaging means a tone at 0.5 in one of two channels reads 0.25, and opposite phases
        // cancel.
        out->mono.push_back(static_cast<float>(sum / channels));
      }
      return out->rate > 0 ? "" : "no sample rate";
    }
    at = body + size + (size & 1u);
  }
  return "no data chunk";
}

// Goertzel recurrence under a Hann window, giving the amplitude of a single frequency without a
// full transform.
float ToneLevel(const Capture& c, double startSec, double lenSec, float freq) {
  if (c.rate <= 0) return 0.0f;
  const long first = std::max(0L, std::lround(startSec * c.rate));
  const long n = std::min(std::lround(lenSec * c.rate), static_cast<long>(c.mono.size()) - first);
  // Also catches a start beyond the capture, where n is negative.
  if (n < 16) return 0.0f;
  const double w = 2.0 * M_PI * freq / c.rate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
  for (long i = 0; i < n; i++) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1));
    windowSum += hann;
    const double s0 = hann * c.mono[static_cast<size_t>(first + i)] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  // Dividing by half the window's sum undoes its attenuation, so a steady sine of amplitude 0.5
  // reads about 0.5. Rounding can push power just below zero, hence the clamp.
  return static_cast<float>(2.0 * std::sqrt(std::max(0.0, power)) / windowSum);
}

// Quietest whole window in the range; 0 to 0.2 s gives five. The 1e-9 keeps rounding in t from
// losing the last one. A range shorter than a window returns 1e9, and windows past the capture's
// end count as 0.
float ToneMin(const Capture& c, double fromSec, double toSec, float freq) {
  float lo = 1e9f;
  for (double t = fromSec; t + kWindowSec <= toSec + 1e-9; t += kWindowSec) {
    lo = std::min(lo, ToneLevel(c, t, kWindowSec, freq));
  }
  return lo;
}

float ToneMax(const Capture& c, double fromSec, double toSec, float freq) {
  float hi = 0.0f;
  for (double t = fromSec; t + kWindowSec <= toSec + 1e-9; t += kWindowSec) {
    hi = std::max(hi, ToneLevel(c, t, kWindowSec, freq));
  }
  return hi;
}

float RmsLevel(const Capture& c, double fromSec, double toSec) {
  if (c.rate <= 0) return 0.0f;
  const size_t a = static_cast<size_t>(std::max(0L, std::lround(fromSec * c.rate)));
  const size_t b = std::min(c.mono.size(), static_cast<size_t>(std::max(0L, std::lround(toSec * c.rate))));
  if (b <= a) return 0.0f;
  double sum = 0.0;
  for (size_t i = a; i < b; i++) sum += static_cast<double>(c.mono[i]) * c.mono[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(b - a)));
}
