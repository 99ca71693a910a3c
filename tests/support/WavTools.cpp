/*
 * Builds WAV files in memory and measures captured sound. On the writing side, samples and format
 * bodies are wrapped into chunks and the chunks into a RIFF file. On the reading side, ReadCapture
 * mixes a file down to one channel, and the level functions work on spans of that. ToneLevel looks
 * at a single frequency, while SpectrumOf transforms a whole span once so that many bands can be
 * read from the result.
 */
#include "WavTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

void Put16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xff));
  s->push_back(static_cast<char>((v >> 8) & 0xff));
}

// The low half goes first, so 0x12345678 is stored as 78 56 34 12.
void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

// The caller makes sure that two bytes exist at this offset. The casts to uint8_t stop a byte such
// as 0xff from being sign-extended over the higher bits.
uint32_t Get16(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8);
}

uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | (Get16(s, at + 2) << 16); }

constexpr double kWindowSec = 0.040;

}  // namespace

std::string WavFmtBody(int format, int channels, int rate, int bits) {
  std::string b;
  // Bytes per frame, over all channels: 2 channels of 16 bits give 4, and at 22050 Hz a byte rate
  // of 88200.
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
  // The size leaves out the pad byte: a 3-byte body records 3 but the chunk takes 12 bytes with
  // its header.
  Put32(&c, static_cast<uint32_t>(body.size()));
  c += body;
  if (body.size() & 1u) c.push_back('\0');
  return c;
}

std::string WavRiff(const std::string& chunks) {
  std::string f = "RIFF";
  // The 4 counts the "WAVE" tag; the "RIFF" tag and the size field itself are not included.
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
        // 8-bit samples are unsigned around 128, so -1, 0 and 1 become 1, 128 and 255. Wider
        // samples are signed around 0.
        d.push_back(static_cast<char>(static_cast<uint8_t>(std::lround(128.0 + 127.0 * v))));
      } else {
        Put16(&d, static_cast<uint16_t>(static_cast<int16_t>(std::lround(32767.0 * v))));
      }
    }
  }
  return d;
}

std::string WavTone(float freq, float seconds, int rate, int channels, int bits, float amplitude) {
  return WavRiff(WavChunk("fmt ", WavFmtBody(1, channels, rate, bits)) +
                 WavChunk("data", WavToneSamples(freq, seconds, rate, channels, bits, amplitude)));
}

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
  // Chunks start after the 12-byte RIFF header. Unknown ones are skipped, and the first data chunk
  // ends the search, so the format chunk has to come before it.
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
      // An extensible header keeps the real format code at the start of its sub-format field, so a
      // 3 there selects the float path below.
      if (format == 0xfffe && size >= 26) format = static_cast<int>(Get16(f, body + 24));
    } else if (tag == "data") {
      // A size of zero or one that runs past the end is taken as not filled in.
      if (size == 0 || body + size > f.size()) size = f.size() - body;
      // Refusing a channel count of zero also matters for the loop below, which would not advance
      // with a frame of zero bytes.
      if (channels <= 0 || (bits != 8 && bits != 16 && bits != 32)) return "unsupported format";
      const size_t frameBytes = static_cast<size_t>(channels) * bits / 8;
      // A partial frame at the end is dropped.
      for (size_t p = body; p + frameBytes <= body + size; p += frameBytes) {
        double sum = 0.0;
        for (int ch = 0; ch < channels; ch++) {
          const size_t q = p + static_cast<size_t>(ch) * bits / 8;
          if (bits == 8) {
            sum += (static_cast<uint8_t>(f[q]) - 128.0) / 128.0;
          } else if (bits == 16) {
            sum += static_cast<int16_t>(Get16(f, q)) / 32768.0;
          } else if (format == 3) {
            // Copying the bits keeps the float as stored; a cast would convert the integer's value
            // instead.
            const uint32_t u = Get32(f, q);
            float v;
            std::memcpy(&v, &u, sizeof(v));
            sum += v;
          } else {
            sum += static_cast<int32_t>(Get32(f, q)) / 2147483648.0;
          }
        }
        out->mono.push_back(static_cast<float>(sum / channels));
      }
      return out->rate > 0 ? "" : "no sample rate";
    }
    // Chunks start on even offsets, so an odd size is followed by a pad byte.
    at = body + size + (size & 1u);
  }
  return "no data chunk";
}

float ToneLevel(const Capture& c, double startSec, double lenSec, float freq) {
  if (c.rate <= 0) return 0.0f;
  // A start before zero is moved to zero and the length is cut at the capture's end. A start past
  // the end makes n negative, which reads as silence.
  const long first = std::max(0L, std::lround(startSec * c.rate));
  const long n = std::min(std::lround(lenSec * c.rate), static_cast<long>(c.mono.size()) - first);
  if (n < 16) return 0.0f;
  const double w = 2.0 * M_PI * freq / c.rate;
  // The recurrence yields one frequency's magnitude without a full transform, and freq need not
  // fall on a bin.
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
  // A sine of amplitude A gives a magnitude of about A * windowSum / 2, hence the factor 2. The
  // max guards against a power rounded slightly below zero.
  return static_cast<float>(2.0 * std::sqrt(std::max(0.0, power)) / windowSum);
}

float ToneMin(const Capture& c, double fromSec, double toSec, float freq) {
  // This value is returned as it is when not even one window fits; ToneMax returns 0 in that case.
  float lo = 1e9f;
  // Only whole windows count: 0 to 0.1 s is measured at 0 and 0.04, and the last 0.02 s is left
  // out. The small margin keeps rounding in t from losing a final window that fits exactly.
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
  // Both ends are clamped to the capture, and an empty or reversed span gives 0. A sine of
  // amplitude 0.5 reads about 0.354.
  const size_t a = static_cast<size_t>(std::max(0L, std::lround(fromSec * c.rate)));
  const size_t b =
      std::min(c.mono.size(), static_cast<size_t>(std::max(0L, std::lround(toSec * c.rate))));
  if (b <= a) return 0.0f;
  double sum = 0.0;
  for (size_t i = a; i < b; i++) sum += static_cast<double>(c.mono[i]) * c.mono[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(b - a)));
}

namespace {

// In-place iterative radix-2 FFT of re + i im; the size is a power of two. Plain arrays and a
// table of twiddles keep it quick in an unoptimised build too.
void Fft(std::vector<double>* reIn, std::vector<double>* imIn) {
  std::vector<double>& re = *reIn;
  std::vector<double>& im = *imIn;
  const size_t n = re.size();
  // Reorders the input by bit-reversed index, with j counting in reversed bits. For size 8, index
  // 1 trades places with 4 and 3 with 6. The test i < j swaps each pair once; a second swap would
  // undo it.
  for (size_t i = 1, j = 0; i < n; i++) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  std::vector<double> cosT(n / 2), sinT(n / 2);
  for (size_t k = 0; k < n / 2; k++) {
    cosT[k] = std::cos(2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n));
    sinT[k] = -std::sin(2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n));
  }
  // Merges neighbouring blocks in place, doubling their length each stage. The table is made for
  // length n, so shorter blocks step through it by stride: for n = 8 and len = 4, every second
  // entry.
  for (size_t len = 2; len <= n; len <<= 1) {
    const size_t half = len / 2, stride = n / len;
    for (size_t i = 0; i < n; i += len) {
      for (size_t j = 0; j < half; j++) {
        const double wr = cosT[j * stride], wi = sinT[j * stride];
        const size_t a = i + j, b = a + half;
        const double vr = re[b] * wr - im[b] * wi;
        const double vi = re[b] * wi + im[b] * wr;
        re[b] = re[a] - vr;
        im[b] = im[a] - vi;
        re[a] += vr;
        im[a] += vi;
      }
    }
  }
}

}  // namespace

Spectrum SpectrumOf(const Capture& c, double startSec, double lenSec) {
  Spectrum s;
  if (c.rate <= 0) return s;
  const long first = std::max(0L, std::lround(startSec * c.rate));
  const long n = std::min(std::lround(lenSec * c.rate), static_cast<long>(c.mono.size()) - first);
  if (n < 16) return s;
  // At 44100 Hz a 40 ms span has 1764 samples, so the size becomes 4096 and the bins lie about
  // 10.8 Hz apart.
  size_t size = 1;
  while (size < 2 * static_cast<size_t>(n)) size <<= 1;
  std::vector<double> re(size, 0.0), im(size, 0.0);
  // sumW turns a peak back into a sine's amplitude; sumW2 makes up for the power the window takes
  // away.
  double sumW = 0.0, sumW2 = 0.0;
  for (long i = 0; i < n; i++) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1));
    sumW += w;
    sumW2 += w * w;
    re[static_cast<size_t>(i)] = w * c.mono[static_cast<size_t>(first + i)];
  }
  Fft(&re, &im);
  s.binHz = static_cast<double>(c.rate) / static_cast<double>(size);
  // The input is real, so the upper half only mirrors the lower one and is not kept.
  s.amp.resize(size / 2);
  for (size_t k = 0; k < size / 2; k++) {
    s.amp[k] = static_cast<float>(2.0 * std::sqrt(re[k] * re[k] + im[k] * im[k]) / sumW);
  }
  // Parseval over the windowed span, in terms of the amplitudes above.
  s.bandScale = sumW * sumW / (2.0 * static_cast<double>(size) * sumW2);
  return s;
}

float Spectrum::At(double hz) const {
  if (amp.empty() || binHz <= 0.0) return 0.0f;
  // The padding puts bins at most half the window's resolution apart: the nearest bin and
  // its neighbours hold a sine's peak.
  const long centre = std::lround(hz / binHz);
  float best = 0.0f;
  for (long k = centre - 1; k <= centre + 1; k++) {
    if (k >= 0 && k < static_cast<long>(amp.size())) {
      best = std::max(best, amp[static_cast<size_t>(k)]);
    }
  }
  return best;
}

float Spectrum::Peak(double loHz, double hiHz) const {
  if (amp.empty() || binHz <= 0.0) return 0.0f;
  const long a = std::max(0L, std::lround(loHz / binHz));
  // The bin nearest hiHz is included here, unlike in BandRms.
  const long b = std::min(static_cast<long>(amp.size()) - 1, std::lround(hiHz / binHz));
  float best = 0.0f;
  for (long k = a; k <= b; k++) best = std::max(best, amp[static_cast<size_t>(k)]);
  return best;
}

float Spectrum::BandRms(double loHz, double hiHz) const {
  if (amp.empty() || binHz <= 0.0) return 0.0f;
  // The upper bin is left out, so neighbouring bands share none and their squares add up: 0-500
  // and 500-1000 together match 0-1000.
  const size_t a = static_cast<size_t>(std::max(0L, std::lround(loHz / binHz)));
  const size_t b =
      std::min(amp.size(), static_cast<size_t>(std::max(0L, std::lround(hiHz / binHz))));
  double sum = 0.0;
  for (size_t k = a; k < b; k++) sum += static_cast<double>(amp[k]) * amp[k];
  return static_cast<float>(std::sqrt(sum * bandScale));
}

// The A-weighting curve's amplitude factor at f (IEC 61672), normalised to 1 at 1 kHz.
static double AWeight(double f) {
  const double f2 = f * f;
  const double r = 12194.0 * 12194.0 * f2 * f2 /
                   ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                    (f2 + 12194.0 * 12194.0));
  return r * 1.2589;  // +2.0 dB
}

float Spectrum::AWeightedRms(double loHz, double hiHz) const {
  if (amp.empty() || binHz <= 0.0) return 0.0f;
  // Starts at bin 1, since the weight at 0 Hz is zero anyway. At 100 Hz it is about 0.11.
  const size_t a = static_cast<size_t>(std::max(1L, std::lround(loHz / binHz)));
  const size_t b =
      std::min(amp.size(), static_cast<size_t>(std::max(0L, std::lround(hiHz / binHz))));
  double sum = 0.0;
  for (size_t k = a; k < b; k++) {
    const double v = amp[k] * AWeight(k * binHz);
    sum += v * v;
  }
  return static_cast<float>(std::sqrt(sum * bandScale));
}
