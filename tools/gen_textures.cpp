// gen_textures: writes every texture the program looks up into <library>/Textures/, in the raw
// format TextureMngr reads: width and height as signed 16-bit little-endian, then width x height
// RGB pixels row after row, the first row being texture row t = 0.
//
// What it draws, and the mapping each picture is drawn for:
// - Track: t runs across the track (centre line at t = 0.5, rail plates at 0.21..0.29 and
//   0.71..0.79, ballast shoulders below 0.1 and above 0.9), s along it, one repeat being
//   60 layout units with four ties.
// - Metals, ground, water: seamless in both directions (every noise lattice wraps).
// - Sky: a half dome, t = 0 near the zenith, t = 1 at the horizon, seamless in s.
// - Smoke: a puff disc is drawn with its centre at texture coordinate (0, 0) and its rim at
//   distance 0.5, so the puff is centred on the texture's corner and wraps: bright at the
//   corners, black at distance 0.5 and beyond (the middle of each edge and the centre).
// - Car faces and billboards: row 0 at the top of the face, s from left to right as seen.
//   Text and round shapes are drawn with the face's texel aspect so they look right on it.
//   The boiler front is drawn transposed: on the cap s runs down and t to the right.
// Rules: the output depends on this code only. Noise is an integer hash of lattice points
// with a fixed seed per texture, sines come from a polynomial of its own, and arithmetic is
// plain IEEE float and double in a fixed order: two runs give byte-identical files.
// Cost: a few million pixel evaluations; well under a second on one core.
// Usage: gen_textures <library folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Colours and images

struct Rgb {
  float r, g, b;
};

struct Image {
  int w = 0, h = 0;
  std::vector<Rgb> px;
};

constexpr double kPi = 3.14159265358979323846;

static float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
static float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
static Rgb Mix(Rgb a, Rgb b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)};
}
static Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
static Rgb Add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
static Rgb Grey(float v) { return {v, v, v}; }
static Rgb Modulate(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

static Image NewImage(int w, int h, Rgb fill) {
  Image im;
  im.w = w;
  im.h = h;
  im.px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
  return im;
}

static Rgb& PixelAt(Image& im, int x, int y) {
  return im.px[static_cast<size_t>(y) * static_cast<size_t>(im.w) + static_cast<size_t>(x)];
}

// Blends c over the pixel with opacity a (clipped to the image and to 0..1).
static void Blend(Image& im, int x, int y, Rgb c, float a) {
  if (a <= 0.0f || x < 0 || y < 0 || x >= im.w || y >= im.h) return;
  Rgb& p = PixelAt(im, x, y);
  p = Mix(p, c, a > 1.0f ? 1.0f : a);
}

// Multiplies the pixel by k (clipped to the image).
static void Darken(Image& im, int x, int y, float k) {
  if (x < 0 || y < 0 || x >= im.w || y >= im.h) return;
  Rgb& p = PixelAt(im, x, y);
  p = Scale(p, k);
}

// The image turned about its diagonal: pixel (x, y) of the result is pixel (y, x) of im.
static Image Transposed(const Image& im) {
  Image out = NewImage(im.h, im.w, Grey(0.0f));
  for (int y = 0; y < im.h; y++) {
    for (int x = 0; x < im.w; x++) {
      out.px[static_cast<size_t>(x) * static_cast<size_t>(out.w) + static_cast<size_t>(y)] =
          im.px[static_cast<size_t>(y) * static_cast<size_t>(im.w) + static_cast<size_t>(x)];
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Numbers: sine, hashing and noise

// Sine of x radians: reduced to [-pi/2, pi/2], then the Taylor series to x^15 (error < 1e-11).
static double SinD(double x) {
  const double twoPi = 2.0 * kPi;
  const double k = std::floor(x / twoPi + 0.5);
  double r = x - k * twoPi;
  if (r > kPi / 2.0) r = kPi - r;
  if (r < -kPi / 2.0) r = -kPi - r;
  const double r2 = r * r;
  double p = 1.0 - r2 / 210.0;
  p = 1.0 - r2 / 156.0 * p;
  p = 1.0 - r2 / 110.0 * p;
  p = 1.0 - r2 / 72.0 * p;
  p = 1.0 - r2 / 42.0 * p;
  p = 1.0 - r2 / 20.0 * p;
  p = 1.0 - r2 / 6.0 * p;
  return r * p;
}
static double CosD(double x) { return SinD(x + kPi / 2.0); }
// Sine and cosine of a number of turns, as float.
static float SinT(double turns) { return static_cast<float>(SinD(turns * 2.0 * kPi)); }
static float CosT(double turns) { return static_cast<float>(CosD(turns * 2.0 * kPi)); }

static uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
static uint32_t Hash2(int x, int y, uint32_t seed) {
  return Hash(static_cast<uint32_t>(x) * 0x9e3779b1U +
              Hash(static_cast<uint32_t>(y) + Hash(seed) * 0x85ebca77U));
}
// A hash as a number in [0, 1).
static float Unit(uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }
static float Rand2(int x, int y, uint32_t seed) { return Unit(Hash2(x, y, seed)); }
static int Wrap(int i, int n) {
  const int m = i % n;
  return m < 0 ? m + n : m;
}
// Distance between a and b on a circle of circumference 1.
static float WrapDist(float a, float b) {
  float d = std::fabs(a - b);
  d -= std::floor(d);
  return d > 0.5f ? 1.0f - d : d;
}
// Signed offset a - b taken the short way round a circle of circumference 1.
static float WrapDelta(float a, float b) {
  float d = a - b;
  d -= std::floor(d + 0.5f);
  return d;
}

// Value noise in [0, 1] at (x, y) on a lattice of nx x ny cells that wraps.
static float Noise(float x, float y, int nx, int ny, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3.0f - 2.0f * tx);
  ty = ty * ty * (3.0f - 2.0f * ty);
  const int x0 = Wrap(ix, nx), x1 = Wrap(ix + 1, nx);
  const int y0 = Wrap(iy, ny), y1 = Wrap(iy + 1, ny);
  const float a = Rand2(x0, y0, seed), b = Rand2(x1, y0, seed);
  const float c = Rand2(x0, y1, seed), d = Rand2(x1, y1, seed);
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

// Octaves of noise over texture coordinates u, v: octave k has (nx << k) x (ny << k) cells,
// so the sum repeats with period 1 in both. Result in [0, 1], mostly near 0.5.
static float Fbm(float u, float v, int nx, int ny, int octaves, uint32_t seed) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int k = 0; k < octaves; k++) {
    const int cx = nx << k, cy = ny << k;
    sum += amp * Noise(u * static_cast<float>(cx), v * static_cast<float>(cy), cx, cy,
                       seed + 101U * static_cast<uint32_t>(k));
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

// Nearest and second nearest feature points of a wrapping n x m cell pattern (one point per
// cell), in cell units, with the nearest cell's id.
struct CellHit {
  float f1, f2;
  uint32_t id;
  float dx, dy;  // from the nearest point to the sample
};

static CellHit Worley(float u, float v, int nx, int ny, uint32_t seed) {
  const float x = u * static_cast<float>(nx), y = v * static_cast<float>(ny);
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  CellHit hit = {9.0f, 9.0f, 0, 0.0f, 0.0f};
  for (int j = -1; j <= 1; j++) {
    for (int i = -1; i <= 1; i++) {
      const int cx = ix + i, cy = iy + j;
      const uint32_t h = Hash2(Wrap(cx, nx), Wrap(cy, ny), seed);
      const float px = static_cast<float>(cx) + 0.05f + 0.9f * Unit(h);
      const float py = static_cast<float>(cy) + 0.05f + 0.9f * Unit(Hash(h));
      const float dx = x - px, dy = y - py;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < hit.f1) {
        hit.f2 = hit.f1;
        hit.f1 = d;
        hit.id = h;
        hit.dx = dx;
        hit.dy = dy;
      } else if (d < hit.f2) {
        hit.f2 = d;
      }
    }
  }
  return hit;
}

// ---------------------------------------------------------------------------------------------
// Shapes, each with anti-aliased edges (coverage of the pixel by the shape)

static float Overlap(float lo, float hi, int i) {
  const float a = lo > static_cast<float>(i) ? lo : static_cast<float>(i);
  const float b = hi < static_cast<float>(i + 1) ? hi : static_cast<float>(i + 1);
  return Clamp01(b - a);
}

static void FillRect(Image& im, float x0, float y0, float x1, float y1, Rgb c, float alpha = 1.0f) {
  for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); y++) {
    const float cy = Overlap(y0, y1, y);
    for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); x++) {
      Blend(im, x, y, c, alpha * cy * Overlap(x0, x1, x));
    }
  }
}

static void StrokeRect(Image& im, float x0, float y0, float x1, float y1, float w, Rgb c) {
  FillRect(im, x0, y0, x1, y0 + w, c);
  FillRect(im, x0, y1 - w, x1, y1, c);
  FillRect(im, x0, y0 + w, x0 + w, y1 - w, c);
  FillRect(im, x1 - w, y0 + w, x1, y1 - w, c);
}

// Coverage from a signed distance in pixels (negative inside).
static float Cover(float d) { return Clamp01(0.5f - d); }

// Signed distance, in pixels, from pixel centre (px, py) to an ellipse's outline.
static float EllipseDist(float px, float py, float cx, float cy, float rx, float ry) {
  const float dx = (px - cx) / rx, dy = (py - cy) / ry;
  const float q = std::sqrt(dx * dx + dy * dy);
  return (q - 1.0f) * (rx < ry ? rx : ry);
}

static void FillEllipse(Image& im, float cx, float cy, float rx, float ry, Rgb c,
                        float alpha = 1.0f) {
  for (int y = static_cast<int>(std::floor(cy - ry - 1)); y <= static_cast<int>(cy + ry + 1); y++) {
    for (int x = static_cast<int>(std::floor(cx - rx - 1)); x <= static_cast<int>(cx + rx + 1);
         x++) {
      const float d =
          EllipseDist(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, cx, cy, rx, ry);
      Blend(im, x, y, c, alpha * Cover(d));
    }
  }
}

// An elliptic ring of width w pixels centred on the outline.
static void StrokeEllipse(Image& im, float cx, float cy, float rx, float ry, float w, Rgb c,
                          float alpha = 1.0f) {
  for (int y = static_cast<int>(std::floor(cy - ry - w)); y <= static_cast<int>(cy + ry + w); y++) {
    for (int x = static_cast<int>(std::floor(cx - rx - w)); x <= static_cast<int>(cx + rx + w);
         x++) {
      const float d =
          EllipseDist(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, cx, cy, rx, ry);
      Blend(im, x, y, c, alpha * Cover(std::fabs(d) - w / 2.0f));
    }
  }
}

// A segment from (x0, y0) to (x1, y1) with round ends, r pixels thick on each side.
static void FillCapsule(Image& im, float x0, float y0, float x1, float y1, float r, Rgb c,
                        float alpha = 1.0f) {
  const float minX = (x0 < x1 ? x0 : x1) - r - 1, maxX = (x0 > x1 ? x0 : x1) + r + 1;
  const float minY = (y0 < y1 ? y0 : y1) - r - 1, maxY = (y0 > y1 ? y0 : y1) + r + 1;
  const float ex = x1 - x0, ey = y1 - y0, len2 = ex * ex + ey * ey;
  for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(maxY); y++) {
    for (int x = static_cast<int>(std::floor(minX)); x <= static_cast<int>(maxX); x++) {
      const float px = static_cast<float>(x) + 0.5f - x0, py = static_cast<float>(y) + 0.5f - y0;
      const float t = len2 > 0.0f ? Clamp01((px * ex + py * ey) / len2) : 0.0f;
      const float dx = px - t * ex, dy = py - t * ey;
      Blend(im, x, y, c, alpha * Cover(std::sqrt(dx * dx + dy * dy) - r));
    }
  }
}

// A rectangle with corners rounded by rad pixels.
static void FillRoundRect(Image& im, float x0, float y0, float x1, float y1, float rad, Rgb c,
                          float alpha = 1.0f) {
  const float cx = (x0 + x1) / 2.0f, cy = (y0 + y1) / 2.0f;
  const float hx = (x1 - x0) / 2.0f - rad, hy = (y1 - y0) / 2.0f - rad;
  for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); y++) {
    for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); x++) {
      const float ax = std::fabs(static_cast<float>(x) + 0.5f - cx) - hx;
      const float ay = std::fabs(static_cast<float>(y) + 0.5f - cy) - hy;
      const float qx = ax > 0.0f ? ax : 0.0f, qy = ay > 0.0f ? ay : 0.0f;
      const float inner = ax > ay ? ax : ay;
      const float d = std::sqrt(qx * qx + qy * qy) + (inner < 0.0f ? inner : 0.0f) - rad;
      Blend(im, x, y, c, alpha * Cover(d));
    }
  }
}

// A polygon of n points (x, y pairs), filled by the even-odd rule, 4 x 4 samples a pixel.
static void FillPolygon(Image& im, const std::vector<float>& pts, Rgb c, float alpha = 1.0f) {
  const size_t n = pts.size() / 2;
  if (n < 3) return;
  float minX = pts[0], maxX = pts[0], minY = pts[1], maxY = pts[1];
  for (size_t i = 1; i < n; i++) {
    minX = std::fmin(minX, pts[2 * i]);
    maxX = std::fmax(maxX, pts[2 * i]);
    minY = std::fmin(minY, pts[2 * i + 1]);
    maxY = std::fmax(maxY, pts[2 * i + 1]);
  }
  for (int y = static_cast<int>(std::floor(minY)); y < static_cast<int>(std::ceil(maxY)); y++) {
    for (int x = static_cast<int>(std::floor(minX)); x < static_cast<int>(std::ceil(maxX)); x++) {
      int inside = 0;
      for (int sy = 0; sy < 4; sy++) {
        const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f;
        for (int sx = 0; sx < 4; sx++) {
          const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f;
          bool in = false;
          for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
          }
          inside += in ? 1 : 0;
        }
      }
      Blend(im, x, y, c, alpha * static_cast<float>(inside) / 16.0f);
    }
  }
}

// A small raised dome (rivet, bolt head) lit from the upper left, with a soft shadow.
static void DrawRivet(Image& im, float cx, float cy, float rx, float ry, Rgb base) {
  FillEllipse(im, cx + rx * 0.35f, cy + ry * 0.35f, rx * 1.1f, ry * 1.1f, Grey(0.0f), 0.35f);
  FillEllipse(im, cx, cy, rx, ry, Scale(base, 0.8f));
  FillEllipse(im, cx - rx * 0.15f, cy - ry * 0.15f, rx * 0.7f, ry * 0.7f, Scale(base, 1.05f));
  FillEllipse(im, cx - rx * 0.35f, cy - ry * 0.35f, rx * 0.3f, ry * 0.3f,
              Add(Scale(base, 1.2f), Grey(0.15f)));
}

// ---------------------------------------------------------------------------------------------
// Text: a 5 x 7 font, each font pixel drawn as a cw x ch block, 4 x 4 samples a pixel.

struct GlyphDef {
  char ch;
  uint8_t rows[7];
};

static const GlyphDef kGlyphs[] = {
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {'Y', {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'&', {0b01100, 0b10010, 0b10100, 0b01000, 0b10101, 0b10010, 0b01101}},
    {'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100}},
    {',', {0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b00100, 0b01000}},
    {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    {'!', {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00000, 0b00100}},
    {'?', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b00000, 0b00100}},
    {'\'', {0b00100, 0b00100, 0b01000, 0b00000, 0b00000, 0b00000, 0b00000}},
    {'$', {0b00100, 0b01111, 0b10100, 0b01110, 0b00101, 0b11110, 0b00100}},
    {'/', {0b00001, 0b00010, 0b00010, 0b00100, 0b01000, 0b01000, 0b10000}},
    {':', {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000}},
    {'*', {0b00000, 0b00100, 0b10101, 0b01110, 0b10101, 0b00100, 0b00000}},
    {'%', {0b11000, 0b11001, 0b00010, 0b00100, 0b01000, 0b10011, 0b00011}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

static uint8_t gFont[128][7];
static bool gFontHas[128];

static void FontInit() {
  for (const GlyphDef& g : kGlyphs) {
    const int c = static_cast<unsigned char>(g.ch);
    std::memcpy(gFont[c], g.rows, 7);
    gFontHas[c] = true;
  }
}

// Width in pixels of s drawn with font pixels cw wide (glyphs 5 wide, advance 6).
static float TextWidth(const char* s, float cw) {
  const size_t n = std::strlen(s);
  return n ? (6.0f * static_cast<float>(n) - 1.0f) * cw : 0.0f;
}

// Draws s with its top-left corner at (x, y). A character outside the font ends the program:
// every text here is fixed, so that is a fault of this file.
static void DrawText(Image& im, const char* s, float x, float y, float cw, float ch, Rgb c,
                     float alpha = 1.0f) {
  const size_t n = std::strlen(s);
  for (size_t i = 0; i < n; i++) {
    const int k = static_cast<unsigned char>(s[i]);
    if (k >= 128 || !gFontHas[k]) {
      std::fprintf(stderr, "gen_textures: no glyph for '%c' in \"%s\"\n", s[i], s);
      std::exit(1);
    }
  }
  const float w = TextWidth(s, cw), h = 7.0f * ch;
  for (int py = static_cast<int>(std::floor(y)); py < static_cast<int>(std::ceil(y + h)); py++) {
    for (int px = static_cast<int>(std::floor(x)); px < static_cast<int>(std::ceil(x + w)); px++) {
      int hits = 0;
      for (int sy = 0; sy < 4; sy++) {
        const float fy = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / 4.0f - y) / ch;
        if (fy < 0.0f || fy >= 7.0f) continue;
        const int row = static_cast<int>(fy);
        for (int sx = 0; sx < 4; sx++) {
          const float fx =
              (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / 4.0f - x) / cw;
          if (fx < 0.0f) continue;
          const int col = static_cast<int>(fx);
          const size_t gi = static_cast<size_t>(col / 6);
          const int gc = col % 6;
          if (gi >= n || gc >= 5) continue;
          const uint8_t bits = gFont[static_cast<unsigned char>(s[gi])][row];
          hits += (bits >> (4 - gc)) & 1;
        }
      }
      Blend(im, px, py, c, alpha * static_cast<float>(hits) / 16.0f);
    }
  }
}

// Draws s centred on x.
static void DrawTextC(Image& im, const char* s, float cx, float y, float cw, float ch, Rgb c,
                      float alpha = 1.0f) {
  DrawText(im, s, cx - TextWidth(s, cw) / 2.0f, y, cw, ch, c, alpha);
}

// Centred text with a dark edge around it, o pixels wide.
static void DrawTextOutlined(Image& im, const char* s, float cx, float y, float cw, float ch,
                             Rgb fill, Rgb edge, float o) {
  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      if (dx || dy)
        DrawTextC(im, s, cx + o * static_cast<float>(dx), y + o * static_cast<float>(dy), cw, ch,
                  edge);
    }
  }
  DrawTextC(im, s, cx, y, cw, ch, fill);
}

// Centred text with a shadow offset by (o, o).
static void DrawTextShadowed(Image& im, const char* s, float cx, float y, float cw, float ch,
                             Rgb fill, Rgb shadow, float o) {
  DrawTextC(im, s, cx + o, y + o, cw, ch, shadow, 0.8f);
  DrawTextC(im, s, cx, y, cw, ch, fill);
}

// Font pixel size that fits s into maxW pixels at height ch, keeping width = aspect * height.
static void FitText(const char* s, float maxW, float wantCh, float aspect, float* cw, float* ch) {
  const float n = 6.0f * static_cast<float>(std::strlen(s)) - 1.0f;
  float h = wantCh;
  if (n * h * aspect > maxW) h = maxW / (n * aspect);
  *ch = h;
  *cw = h * aspect;
}

// ---------------------------------------------------------------------------------------------
// Surface finishes shared by several pictures

// Weathering: soft blotches, rain streaks running down and grime towards the bottom rows.
static void Weather(Image& im, uint32_t seed, float blotch, float streak, float bottom) {
  for (int y = 0; y < im.h; y++) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(im.h);
    for (int x = 0; x < im.w; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(im.w);
      const float b = Fbm(u, v, 4, 2, 4, seed);
      const float s = Noise(u * 96.0f, v * 3.0f, 96, 3, seed + 7);
      float k = 1.0f - blotch * (b - 0.5f) * 2.0f;
      k *= 1.0f - streak * s * s * (0.3f + 0.7f * v);
      k *= 1.0f - bottom * v * v;
      k *= 0.97f + 0.06f * Rand2(x, y, seed + 9);
      Rgb& p = PixelAt(im, x, y);
      p = Scale(p, k);
    }
  }
}

// Vertical boards: each board its own shade with grain, dark grooves between boards.
static void Boards(Image& im, float x0, float x1, float y0, float y1, float boardW, Rgb c,
                   uint32_t seed) {
  for (int y = static_cast<int>(y0); y < static_cast<int>(y1); y++) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(im.h);
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); x++) {
      const float fx = (static_cast<float>(x) + 0.5f - x0) / boardW;
      const int board = static_cast<int>(std::floor(fx));
      const float inBoard = fx - static_cast<float>(board);
      float k = 0.92f + 0.14f * Rand2(board, 0, seed);
      k *= 0.93f + 0.14f * Noise(fx * 6.0f, v * 3.0f, 1 << 12, 3, seed + 1);
      const float edgePx = std::fmin(inBoard, 1.0f - inBoard) * boardW;
      if (edgePx < 1.0f) k *= 0.55f + 0.45f * edgePx;
      else if (inBoard < 0.5f && edgePx < 2.0f) k *= 1.08f;  // lit edge of the board
      Blend(im, x, y, Scale(c, k), 1.0f);
    }
  }
}

// Roof of a car: panels across with raised seams, a running board along the top rows
// (t = 0 is the ridge).
static void CarRoof(Image& im, Rgb roof, Rgb walk, int panels, float walkRows, uint32_t seed) {
  for (int y = 0; y < im.h; y++) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(im.h);
    for (int x = 0; x < im.w; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(im.w);
      const float fp = u * static_cast<float>(panels);
      const float inPanel = fp - std::floor(fp);
      const float seamPx = (inPanel < 0.5f ? inPanel : inPanel - 1.0f) * static_cast<float>(im.w) /
                           static_cast<float>(panels);
      float k = 0.9f + 0.1f * Rand2(static_cast<int>(fp), 3, seed);
      k *= 0.96f + 0.08f * v;  // the slope catches a little more light towards the eave
      if (std::fabs(seamPx) < 3.0f) k *= seamPx < 0.0f ? 1.25f : 0.7f;
      PixelAt(im, x, y) = Scale(roof, k);
    }
  }
  // Running board: lengthwise planks on supports, casting a shadow on the roof.
  for (int y = 0; y < static_cast<int>(walkRows) + 3; y++) {
    for (int x = 0; x < im.w; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(im.w);
      if (static_cast<float>(y) >= walkRows) {
        Darken(im, x, y, 0.6f + 0.12f * (static_cast<float>(y) - walkRows));
        continue;
      }
      const int plank = static_cast<int>(static_cast<float>(y) / (walkRows / 2.0f));
      float k =
          0.9f + 0.15f * Noise(u * 64.0f, static_cast<float>(plank) * 7.0f, 64, 1 << 10, seed + 3);
      const float across = std::fmod(static_cast<float>(y), walkRows / 2.0f);
      if (across < 1.0f) k *= 0.6f;
      const float joint = std::fmod(u * 14.0f + 0.37f * static_cast<float>(plank), 1.0f);
      if (joint < 0.006f) k *= 0.5f;
      PixelAt(im, x, y) = Scale(walk, k);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Track

static Image MakeTrack() {
  const int N = 512;
  Image im = NewImage(N, N, Grey(0.0f));
  struct Tie {
    float centre, half, t0, t1, shade, crack;
  };
  Tie ties[4];
  for (int k = 0; k < 4; k++) {
    const uint32_t h = Hash(0x7e11U + static_cast<uint32_t>(k));
    ties[k].centre = (static_cast<float>(k) + 0.5f) / 4.0f + (Unit(Hash(h)) - 0.5f) * 0.012f;
    ties[k].half = 0.048f + (Unit(Hash(h + 1)) - 0.5f) * 0.006f;
    ties[k].t0 = 0.112f + (Unit(Hash(h + 2)) - 0.5f) * 0.016f;
    ties[k].t1 = 0.888f + (Unit(Hash(h + 3)) - 0.5f) * 0.016f;
    ties[k].shade = 0.85f + 0.3f * Unit(Hash(h + 4));
    ties[k].crack = (Unit(Hash(h + 5)) - 0.5f) * 0.05f;
  }
  const Rgb wood = {0.31f, 0.21f, 0.14f};
  const Rgb plate = {0.27f, 0.24f, 0.22f};
  for (int y = 0; y < N; y++) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(N);
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(N);
      // Ballast: broken stones, each its own grey, lit from the upper left (smaller s and t),
      // shadowed gaps between them. Cells are 1.5 times as many along s as across, so the
      // stones come out round on the track (a texel is 60 / 512 units long, 40 / 512 wide).
      const float wob = 0.01f * (Fbm(u, v, 32, 32, 2, 13) - 0.5f);
      const CellHit c = Worley(u + wob, v - wob, 42, 28, 0xba11a57U);
      const float tone = 0.36f + 0.36f * Unit(c.id);
      const float warm = (Unit(Hash(c.id)) - 0.5f) * 0.08f;
      const float gap = SmoothStep(0.0f, 0.16f, c.f2 - c.f1);
      const float lit = -(c.dx + c.dy) * 0.7071f;  // towards the light, in cell units
      const float facet = Noise(u * 168.0f, v * 112.0f, 168, 112, 17) - 0.5f;
      float k = tone * (0.95f + 0.4f * lit + 0.3f * facet) * (0.3f + 0.7f * gap);
      k *= 0.88f + 0.24f * Rand2(x, y, 11);
      Rgb col = {k * (1.0f + warm), k, k * (1.0f - warm) * 1.02f};
      // Shoulders: the slope beyond the tie ends, dustier and darker.
      const float shoulder = SmoothStep(0.12f, 0.06f, v) + SmoothStep(0.88f, 0.94f, v);
      col = Mix(col, Modulate(col, Rgb{0.85f, 0.8f, 0.72f}), shoulder);
      for (const Tie& t : ties) {
        const float du = WrapDelta(u, t.centre);
        const float edgeU = (t.half - std::fabs(du)) * static_cast<float>(N);
        const float edgeV = std::fmin(v - t.t0, t.t1 - v) * static_cast<float>(N);
        const float cov = Clamp01(edgeU + 0.5f) * Clamp01(edgeV + 0.5f);
        if (cov <= 0.0f) {
          // Shadow of the tie on the ballast beside it (light from the smaller s side).
          if (edgeV > -2.0f && du > 0.0f && edgeU > -10.0f)
            col = Scale(col, 0.55f + 0.045f * -edgeU);
          continue;
        }
        // Wood: grain running along the tie (along t), darker worn edges and end grain.
        const uint32_t ts = 0x900dU + static_cast<uint32_t>(t.centre * 64.0f);
        const float grain = Fbm(u * 2.0f, v * 0.5f, 96, 4, 3, ts);
        const float streak = SmoothStep(0.55f, 0.75f, Noise(u * 320.0f, v * 6.0f, 320, 6, ts + 5));
        float w = t.shade * (0.6f + 0.8f * grain) * (1.0f - 0.3f * streak);
        w *= 0.92f + 0.1f * Rand2(x, y, 23);
        w *= 0.7f + 0.3f * SmoothStep(0.0f, 6.0f, edgeU);
        w *= 0.75f + 0.25f * SmoothStep(0.0f, 5.0f, edgeV);
        const float crackU = std::fabs(du - t.crack) * static_cast<float>(N);
        if (crackU < 1.2f && v > 0.36f && v < 0.58f) w *= 0.5f;
        Rgb tie = Scale(wood, w);
        // Tie plates under the rails, with a spike at each corner.
        for (int side = 0; side < 2; side++) {
          const float pc = side ? 0.75f : 0.25f;
          const float dv = std::fabs(v - pc);
          const float pu = (t.half * 0.82f - std::fabs(du)) * static_cast<float>(N);
          const float pv = (0.038f - dv) * static_cast<float>(N);
          const float pcov = Clamp01(pu + 0.5f) * Clamp01(pv + 0.5f);
          if (pcov > 0.0f) {
            Rgb p = Scale(plate, 0.85f + 0.3f * Fbm(u, v, 64, 64, 2, 77));
            p = Add(p, Rgb{0.06f * Rand2(x, y, 31), 0.02f, 0.0f});  // rust flecks
            if (pu < 2.0f || pv < 2.0f) p = Scale(p, 0.75f);
            const float sx = std::fabs(std::fabs(du) - t.half * 0.6f) * static_cast<float>(N);
            const float sy = std::fabs(dv - 0.027f) * static_cast<float>(N);
            if (sx * sx + sy * sy < 12.0f) p = Scale(p, 0.55f + 0.1f * (sx + sy));
            tie = Mix(tie, p, pcov);
          } else if (pu > -3.0f && pv > -3.0f && du > 0.0f) {
            tie = Scale(tie, 0.8f);  // the plate's shadow on the wood
          }
        }
        col = Mix(col, tie, cov);
      }
      PixelAt(im, x, y) = col;
    }
  }
  return im;
}

// ---------------------------------------------------------------------------------------------
// Metals

// A light bump of half-width w at distance d (1 at d = 0).
static float Bump(float d, float w) { return 1.0f / (1.0f + (d / w) * (d / w)); }

static Image MakeGlinty(bool horizontal) {
  const int N = 256;
  Image im = NewImage(N, N, Grey(0.0f));
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
      const float across = horizontal ? v : u, along = horizontal ? u : v;
      float l = 0.34f + 0.55f * Bump(WrapDist(across, 0.3f), 0.05f) +
                0.22f * Bump(WrapDist(across, 0.72f), 0.025f) -
                0.12f * Bump(WrapDist(across, 0.5f), 0.09f);
      l += 0.06f * (Noise(along * 3.0f, across * 128.0f, 3, 128, 41) - 0.5f);
      l += 0.04f * (Fbm(u, v, 3, 3, 3, 43) - 0.5f);
      l += 0.015f * (Rand2(x, y, 47) - 0.5f);
      PixelAt(im, x, y) = {l * 0.95f, l * 0.98f, l * 1.04f};
    }
  }
  return im;
}

static Image MakeBrushed(bool horizontal) {
  const int N = 256;
  Image im = NewImage(N, N, Grey(0.0f));
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
      const float across = horizontal ? v : u, along = horizontal ? u : v;
      float l = 0.56f;
      l += 0.10f * (Noise(along * 2.0f, across * 256.0f, 2, 256, 51) - 0.5f);
      l += 0.07f * (Noise(along * 8.0f, across * 128.0f, 8, 128, 53) - 0.5f);
      l += 0.05f * (Noise(along * 16.0f, across * 64.0f, 16, 64, 57) - 0.5f);
      l += 0.06f * (Fbm(u, v, 2, 2, 3, 59) - 0.5f);
      l += 0.03f * (Rand2(x, y, 61) - 0.5f);
      PixelAt(im, x, y) = {l * 0.96f, l * 0.98f, l * 1.03f};
    }
  }
  // A few long scratches along the grain.
  for (int i = 0; i < 14; i++) {
    const uint32_t h = Hash(0x5c7a7cU + static_cast<uint32_t>(i));
    const float a = Unit(h) * N, b = Unit(Hash(h)) * N, len = 30.0f + Unit(Hash(h + 1)) * 90.0f;
    const float bright = Unit(Hash(h + 2)) < 0.5f ? 0.75f : 0.3f;
    for (int k = 0; k < static_cast<int>(len); k++) {
      const int along = Wrap(static_cast<int>(b) + k, N), across = static_cast<int>(a);
      const float fade = SmoothStep(0.0f, 8.0f, static_cast<float>(k)) *
                         SmoothStep(len, len - 8.0f, static_cast<float>(k));
      if (horizontal) Blend(im, along, across, Grey(bright), 0.5f * fade);
      else Blend(im, across, along, Grey(bright), 0.5f * fade);
    }
  }
  return im;
}

static Image MakeRivets() {
  const int N = 256;
  const Rgb paint = {0.62f, 0.62f, 0.60f};
  Image im = NewImage(N, N, paint);
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
      float k = 0.9f + 0.2f * Fbm(u, v, 4, 4, 4, 71) + 0.03f * (Rand2(x, y, 73) - 0.5f);
      // Plate seams every half texture (at a quarter and three quarters), lit on one side.
      const float sx = std::fmod(static_cast<float>(x) + 64.5f, 128.0f);
      const float sy = std::fmod(static_cast<float>(y) + 64.5f, 128.0f);
      if (sx < 1.5f || sy < 1.5f) k *= 0.55f;
      else if (sx < 3.0f || sy < 3.0f) k *= 1.15f;
      PixelAt(im, x, y) = Scale(paint, k);
    }
  }
  // Rows of rivets on both sides of each seam; none reaches the texture's edge.
  for (int seam = 0; seam < 2; seam++) {
    for (int i = 0; i < 16; i++) {
      const float along = 8.0f + 16.0f * static_cast<float>(i);
      for (int side = -1; side <= 1; side += 2) {
        const float across =
            64.0f + 128.0f * static_cast<float>(seam) + 9.0f * static_cast<float>(side);
        DrawRivet(im, along, across, 3.2f, 3.2f, paint);  // rows beside horizontal seams
        DrawRivet(im, across, along, 3.2f, 3.2f, paint);  // columns beside vertical seams
      }
    }
  }
  return im;
}

// ---------------------------------------------------------------------------------------------
// Ground

static Image MakeGrass() {
  const int N = 256;
  Image im = NewImage(N, N, Grey(0.0f));
  const Rgb lush = {0.20f, 0.40f, 0.11f}, dry = {0.42f, 0.50f, 0.20f}, dark = {0.10f, 0.24f, 0.07f};
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
      const float patch = Fbm(u, v, 3, 3, 4, 101);
      const float clump = Fbm(u, v, 16, 16, 3, 103);
      Rgb c = Mix(lush, dry, 0.8f * SmoothStep(0.42f, 0.7f, patch));
      c = Mix(c, dark, 0.4f * SmoothStep(0.5f, 0.75f, clump));
      // Blades: short strokes one pixel wide, a little brighter or darker than the turf.
      const float blade = Noise(u * 128.0f, v * 40.0f, 128, 40, 107);
      c = Scale(c, 0.8f + 0.4f * blade + 0.2f * (Rand2(x, y, 109) - 0.5f));
      if (Rand2(x, y, 113) < 0.0015f)
        c = Mix(c, Rgb{0.75f, 0.72f, 0.35f}, 0.6f);  // a few flower heads
      PixelAt(im, x, y) = c;
    }
  }
  return im;
}

static Image MakeSand() {
  const int N = 256;
  Image im = NewImage(N, N, Grey(0.0f));
  const Rgb sand = {0.80f, 0.71f, 0.52f};
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
      const float warp = Fbm(u, v, 4, 4, 3, 201);
      const float ripple = SinT(3.0 * u + 7.0 * v + 1.5 * warp);
      float k = 0.93f + 0.05f * ripple + 0.12f * (Fbm(u, v, 3, 3, 4, 203) - 0.5f);
      k *= 0.9f + 0.2f * Rand2(x, y, 205);
      Rgb c = Scale(sand, k);
      if (Rand2(x, y, 207) < 0.02f) c = Scale(c, 0.7f);  // darker grains
      PixelAt(im, x, y) = c;
    }
  }
  return im;
}

static Image MakeDirt() {
  const int N = 256;
  Image im = NewImage(N, N, Grey(0.0f));
  const Rgb dirt = {0.44f, 0.32f, 0.21f};
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
      float k = 0.8f + 0.45f * (Fbm(u, v, 4, 4, 5, 301) - 0.5f) * 2.0f * 0.5f;
      k *= 0.88f + 0.24f * Rand2(x, y, 303);
      Rgb c = Scale(dirt, k);
      // Pebbles: some cells of a small cell pattern are stones.
      const CellHit p = Worley(u, v, 32, 32, 305);
      const float size = 0.12f + 0.14f * Unit(Hash(p.id + 1));
      if (Unit(p.id) < 0.18f && p.f1 < size + 0.05f) {
        const float g = 0.30f + 0.12f * Unit(Hash(p.id));
        const Rgb stone = {g, g * 0.9f, g * 0.8f};
        const float lit = -(p.dx + p.dy) / (size * 1.4142f);
        c = Mix(c, Scale(stone, 1.0f + 0.3f * lit), SmoothStep(size + 0.04f, size - 0.02f, p.f1));
      } else if (Unit(p.id) < 0.18f && p.f1 < size + 0.1f && p.dx + p.dy > 0.0f) {
        c = Scale(c, 0.8f);  // the pebble's shadow
      }
      PixelAt(im, x, y) = c;
    }
  }
  return im;
}

static Image MakeSnow() {
  const int N = 256;
  Image im = NewImage(N, N, Grey(0.0f));
  const Rgb snow = {0.93f, 0.95f, 0.98f}, shade = {0.74f, 0.80f, 0.90f};
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
      const float drift = Fbm(u, v, 5, 5, 5, 401);
      const float ridge = Noise(u * 12.0f + 2.0f * drift, v * 4.0f, 12, 4, 409);
      Rgb c = Mix(snow, shade, SmoothStep(0.42f, 0.75f, drift) * 0.6f + 0.15f * ridge);
      c = Scale(c, 0.97f + 0.05f * Rand2(x, y, 403));
      if (Rand2(x, y, 405) < 0.01f) c = {1.0f, 1.0f, 1.0f};  // sparkle
      PixelAt(im, x, y) = c;
    }
  }
  return im;
}

static Image MakeSilt() {
  const int N = 256;
  Image im = NewImage(N, N, Grey(0.0f));
  const Rgb silt = {0.50f, 0.47f, 0.40f}, wet = {0.36f, 0.35f, 0.31f};
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
      const float damp = Fbm(u, v, 4, 4, 4, 501);
      Rgb c = Mix(silt, wet, 0.7f * SmoothStep(0.45f, 0.75f, damp));
      // Faint streaks left by flowing water.
      const float flow = Noise(u * 4.0f, v * 48.0f + 3.0f * Fbm(u, v, 2, 2, 2, 503), 4, 48, 505);
      c = Scale(c, 0.95f + 0.07f * flow + 0.06f * (Rand2(x, y, 507) - 0.5f));
      PixelAt(im, x, y) = c;
    }
  }
  return im;
}

// ---------------------------------------------------------------------------------------------
// Water

struct Wave {
  int kx, ky;
  float amp;
};

static Image MakeWater(Rgb deep, Rgb light, const Wave* waves, int waveCnt, uint32_t seed) {
  const int N = 256;
  Image im = NewImage(N, N, Grey(0.0f));
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
      const float warp = Fbm(u, v, 4, 4, 3, seed) - 0.5f;
      float h = 0.0f, norm = 0.0f;
      for (int i = 0; i < waveCnt; i++) {
        const Wave& w = waves[i];
        const double phase =
            w.kx * static_cast<double>(u) + w.ky * static_cast<double>(v) + 1.2 * warp + 0.37 * i;
        // Sharp crests, broad troughs.
        const float s = 0.5f + 0.5f * SinT(phase);
        h += w.amp * s * s;
        norm += w.amp;
      }
      h /= norm;
      const float depth = Fbm(u, v, 2, 2, 3, seed + 5);
      Rgb c = Mix(deep, light, Clamp01(0.15f + 0.9f * h + 0.4f * (depth - 0.5f)));
      const float glint = SmoothStep(0.72f, 0.9f, h);
      c = Mix(c, Rgb{0.9f, 0.95f, 1.0f}, 0.55f * glint);
      c = Scale(c, 0.97f + 0.06f * Rand2(x, y, seed + 9));
      PixelAt(im, x, y) = c;
    }
  }
  return im;
}

// ---------------------------------------------------------------------------------------------
// Sky and smoke

static Image MakeClouds() {
  const int W = 512, H = 256;
  Image im = NewImage(W, H, Grey(0.0f));
  const Rgb zenith = {0.17f, 0.36f, 0.74f}, mid = {0.38f, 0.58f, 0.86f},
            horizon = {0.76f, 0.84f, 0.92f};
  for (int y = 0; y < H; y++) {
    const float v = (static_cast<float>(y) + 0.5f) / H;
    // Nearer the horizon the clouds are seen flatter and further away: squeeze them in t.
    const float cv = 0.55f * v + 0.45f * v * v;
    for (int x = 0; x < W; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / W;
      Rgb sky = v < 0.55f ? Mix(zenith, mid, SmoothStep(0.0f, 0.55f, v))
                          : Mix(mid, horizon, SmoothStep(0.55f, 1.0f, v));
      const float n = Fbm(u, cv * 1.5f, 6, 3, 6, 601);
      const float nBelow = Fbm(u, (cv + 0.02f) * 1.5f, 6, 3, 6, 601);
      const float cover = 0.64f - 0.2f * SmoothStep(0.0f, 0.9f, v);
      const float density = SmoothStep(cover, cover + 0.14f, n);
      // Lit tops, grey undersides.
      const float shade = Clamp01(0.85f + 4.0f * (n - nBelow));
      const Rgb cloud = Mix(Rgb{0.62f, 0.65f, 0.72f}, Rgb{0.98f, 0.98f, 0.97f}, shade);
      Rgb c = Mix(sky, cloud, density * 0.95f);
      // Haze at the horizon.
      c = Mix(c, horizon, 0.5f * SmoothStep(0.75f, 1.0f, v));
      PixelAt(im, x, y) = c;
    }
  }
  return im;
}

static Image MakeSmoke() {
  const int N = 128;
  Image im = NewImage(N, N, Grey(0.0f));
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
      const float du = WrapDist(u, 0.0f), dv = WrapDist(v, 0.0f);
      const float r = std::sqrt(du * du + dv * dv) / 0.5f;  // 1 at the drawn puff's rim
      const float lump = Fbm(u, v, 4, 4, 4, 701) - 0.5f;
      const float body = SmoothStep(0.98f, 0.45f, r + 0.35f * lump * r) * SmoothStep(1.0f, 0.9f, r);
      const float l = body * (0.82f + 0.3f * lump) * (0.93f + 0.07f * (1.0f - r));
      PixelAt(im, x, y) = {l, l, l * 1.01f};
    }
  }
  return im;
}

// ---------------------------------------------------------------------------------------------
// Billboards: 512 x 256 stretched over a 300 x 208 picture, so a texel is 1.39 times as tall
// as it is wide on the board; widths below are scaled by kBoardAspect to look right.

constexpr float kBoardAspect = (208.0f / 256.0f) / (300.0f / 512.0f);

static void VGradient(Image& im, float y0, float y1, Rgb top, Rgb bottom) {
  for (int y = 0; y < im.h; y++) {
    const Rgb c = Mix(top, bottom, SmoothStep(y0, y1, static_cast<float>(y)));
    for (int x = 0; x < im.w; x++) PixelAt(im, x, y) = c;
  }
}

// Large centred text: ch is the font pixel height; the width follows the board's aspect and
// is reduced to fit maxW.
static void BoardText(Image& im, const char* s, float cx, float y, float ch, float maxW, Rgb c,
                      Rgb edge, float outline) {
  float cw = 0.0f, h = 0.0f;
  FitText(s, maxW, ch, 0.8f * kBoardAspect, &cw, &h);
  const float dy = (ch - h) * 3.5f;
  if (outline > 0.0f) DrawTextOutlined(im, s, cx, y + dy, cw, h, c, edge, outline);
  else DrawTextC(im, s, cx, y + dy, cw, h, c);
}

// A steam locomotive in silhouette, facing right, its rails at y = base.
static void Locomotive(Image& im, float x, float base, float s, Rgb c) {
  const float a = kBoardAspect;
  FillRect(im, x, base - 2 * s, x + 150 * s * a / 1.4f, base, c);  // frame
  const float k = a / 1.4f;
  FillRoundRect(im, x + 40 * s * k, base - 40 * s, x + 140 * s * k, base - 12 * s, 10 * s,
                c);                                                                 // boiler
  FillRect(im, x + 5 * s * k, base - 55 * s, x + 45 * s * k, base - 12 * s, c);     // cab
  FillRect(im, x, base - 60 * s, x + 50 * s * k, base - 54 * s, c);                 // cab roof
  FillRect(im, x + 118 * s * k, base - 62 * s, x + 130 * s * k, base - 38 * s, c);  // stack
  FillRect(im, x + 114 * s * k, base - 66 * s, x + 134 * s * k, base - 60 * s, c);
  FillEllipse(im, x + 85 * s * k, base - 44 * s, 9 * s * k, 7 * s, c);  // dome
  for (int i = 0; i < 3; i++) {
    FillEllipse(im, x + (30.0f + 34.0f * static_cast<float>(i)) * s * k, base - 11 * s, 13 * s * k,
                13 * s, c);
  }
  FillPolygon(im, {x + 140 * s * k, base - 14 * s, x + 160 * s * k, base, x + 140 * s * k, base},
              c);
}

static Image Billboard1() {  // navy and cream, red band with a locomotive
  Image im = NewImage(512, 256, Rgb{0.08f, 0.12f, 0.30f});
  VGradient(im, 0, 170, Rgb{0.06f, 0.10f, 0.28f}, Rgb{0.14f, 0.20f, 0.42f});
  const Rgb cream = {0.97f, 0.92f, 0.78f}, red = {0.72f, 0.10f, 0.08f},
            gold = {0.90f, 0.72f, 0.25f};
  FillRect(im, 0, 168, 512, 256, red);
  FillRect(im, 0, 164, 512, 168, gold);
  Locomotive(im, 28, 238, 0.9f, Rgb{0.08f, 0.06f, 0.06f});
  FillRect(im, 0, 238, 512, 242, Rgb{0.08f, 0.06f, 0.06f});
  BoardText(im, "FERROVANE", 256, 22, 9.0f, 470, cream, Rgb{0.02f, 0.03f, 0.1f}, 2.0f);
  BoardText(im, "RAILWAYS", 256, 96, 7.0f, 400, gold, Rgb{0.02f, 0.03f, 0.1f}, 2.0f);
  BoardText(im, "FAST - SAFE - ON TIME", 345, 192, 4.0f, 300, cream, cream, 0.0f);
  StrokeRect(im, 4, 4, 508, 252, 4, gold);
  return im;
}

static Image Billboard2() {  // valley scene: sky, sun, hills
  Image im = NewImage(512, 256, Grey(0.0f));
  VGradient(im, 0, 160, Rgb{0.30f, 0.55f, 0.90f}, Rgb{0.80f, 0.88f, 0.95f});
  FillEllipse(im, 420, 70, 34 * kBoardAspect, 34, Rgb{1.0f, 0.85f, 0.30f});
  const Rgb hills[3] = {{0.45f, 0.62f, 0.40f}, {0.30f, 0.52f, 0.22f}, {0.18f, 0.40f, 0.14f}};
  for (int layer = 0; layer < 3; layer++) {
    const float base = 150.0f + 35.0f * static_cast<float>(layer);
    for (int x = 0; x < 512; x++) {
      const float u = static_cast<float>(x) / 512.0f;
      const float top = base - 25.0f * SinT(u * (1.3 + 0.4 * layer) + 0.2 * layer) -
                        10.0f * SinT(u * 3.7 + layer);
      for (int y = static_cast<int>(top); y < 256; y++)
        Blend(im, x, y, hills[layer], Clamp01(static_cast<float>(y) + 1.0f - top));
    }
  }
  // The railway winding through the valley.
  for (int x = 0; x < 512; x++) {
    const float y = 222.0f + 8.0f * SinT(static_cast<float>(x) / 300.0f);
    FillRect(im, static_cast<float>(x), y, static_cast<float>(x + 1), y + 3,
             Rgb{0.25f, 0.2f, 0.16f});
  }
  BoardText(im, "VISIT THE VALLEY", 230, 24, 6.5f, 400, Rgb{1, 1, 1}, Rgb{0.1f, 0.2f, 0.45f}, 2.5f);
  BoardText(im, "BY TRAIN - DAILY", 230, 84, 3.6f, 300, Rgb{1.0f, 0.95f, 0.6f},
            Rgb{0.1f, 0.2f, 0.45f}, 2.0f);
  return im;
}

static Image Billboard3() {  // ironworks at night: charcoal and furnace glow
  Image im = NewImage(512, 256, Grey(0.0f));
  VGradient(im, 60, 256, Rgb{0.10f, 0.09f, 0.10f}, Rgb{0.70f, 0.28f, 0.06f});
  const Rgb black = {0.06f, 0.05f, 0.05f};
  // Works: sheds with saw-tooth roofs and chimneys.
  std::vector<float> works = {0, 256, 0, 200};
  for (int i = 0; i < 6; i++) {
    const float x = 85.0f * static_cast<float>(i);
    works.insert(works.end(), {x + 40, 170, x + 85, 200});
  }
  works.insert(works.end(), {512, 200, 512, 256});
  FillPolygon(im, works, black);
  for (int i = 0; i < 4; i++) {
    const float x = 60.0f + 120.0f * static_cast<float>(i);
    const float top = 110.0f - 14.0f * static_cast<float>(i % 2);
    FillRect(im, x, top, x + 14, 200, black);
    for (int p = 0; p < 4; p++) {
      FillEllipse(im, x + 7 + 14.0f * static_cast<float>(p),
                  top - 8 - 10.0f * static_cast<float>(p),
                  (10.0f + 5.0f * static_cast<float>(p)) * kBoardAspect,
                  8.0f + 3.0f * static_cast<float>(p), Rgb{0.35f, 0.32f, 0.32f}, 0.5f);
    }
  }
  for (int i = 0; i < 10; i++)
    FillRect(im, 30.0f + 48.0f * static_cast<float>(i), 218, 42.0f + 48.0f * static_cast<float>(i),
             230, Rgb{1.0f, 0.75f, 0.3f});
  const Rgb orange = {1.0f, 0.62f, 0.12f};
  BoardText(im, "COAL & IRON CO", 256, 18, 6.5f, 480, orange, black, 2.0f);
  BoardText(im, "EST 1887", 256, 76, 3.2f, 200, Rgb{0.95f, 0.85f, 0.6f}, black, 1.5f);
  return im;
}

static Image Billboard4() {  // dairy: white and blue with a checked border
  Image im = NewImage(512, 256, Rgb{0.97f, 0.97f, 0.94f});
  const Rgb blue = {0.12f, 0.28f, 0.62f};
  for (int y = 0; y < 256; y++) {
    for (int x = 0; x < 512; x++) {
      if (x >= 20 && x < 492 && y >= 16 && y < 240) continue;
      const int cx = static_cast<int>(static_cast<float>(x) / (16.0f * kBoardAspect * 0.72f));
      const int cy = y / 16;
      if ((cx + cy) % 2 == 0) PixelAt(im, x, y) = blue;
    }
  }
  // A milk bottle.
  const float bx = 400;
  FillRoundRect(im, bx - 34, 110, bx + 34, 222, 14, Rgb{0.70f, 0.74f, 0.80f});
  FillRoundRect(im, bx - 30, 114, bx + 30, 218, 12, Rgb{1, 1, 1});
  FillRect(im, bx - 19, 58, bx + 19, 118, Rgb{0.70f, 0.74f, 0.80f});
  FillRect(im, bx - 15, 60, bx + 15, 120, Rgb{1, 1, 1});
  FillRect(im, bx - 18, 52, bx + 18, 62, blue);
  FillRect(im, bx - 30, 150, bx + 30, 182, blue);
  DrawTextC(im, "MILK", bx, 156, 1.6f * kBoardAspect, 3.0f, Rgb{1, 1, 1});
  BoardText(im, "HILLTOP", 190, 34, 6.0f, 310, blue, blue, 0.0f);
  BoardText(im, "DAIRY", 190, 94, 6.0f, 310, blue, blue, 0.0f);
  DrawTextC(im, "FRESH MILK DAILY", 190, 170, 2.4f * kBoardAspect, 3.6f, Rgb{0.75f, 0.1f, 0.1f});
  DrawTextC(im, "BY THE 6:15 MILK TRAIN", 190, 204, 1.4f * kBoardAspect, 2.4f, blue);
  return im;
}

static Image Billboard5() {  // yellow with red lettering and hazard stripes
  Image im = NewImage(512, 256, Rgb{0.98f, 0.82f, 0.15f});
  const Rgb red = {0.78f, 0.08f, 0.06f}, black = {0.08f, 0.07f, 0.06f};
  for (int y = 0; y < 256; y++) {
    for (int x = 0; x < 512; x++) {
      if (y >= 18 && y < 238) continue;
      if (static_cast<int>((static_cast<float>(x) + static_cast<float>(y) * 1.3f) / 24.0f) % 2 == 0)
        PixelAt(im, x, y) = black;
    }
  }
  BoardText(im, "STEAM", 256, 30, 8.0f, 470, red, black, 0.0f);
  BoardText(im, "EXCURSIONS", 256, 96, 5.5f, 470, red, black, 0.0f);
  FillRect(im, 60, 150, 452, 154, black);
  DrawTextC(im, "EVERY SUNDAY 10 AM", 256, 166, 2.6f * kBoardAspect, 4.0f, black);
  DrawTextC(im, "RETURN FARE $1", 256, 204, 1.8f * kBoardAspect, 3.0f, black);
  return im;
}

static Image Billboard6() {  // grand hotel: deep green and gold
  Image im = NewImage(512, 256, Rgb{0.06f, 0.26f, 0.18f});
  VGradient(im, 0, 256, Rgb{0.05f, 0.30f, 0.20f}, Rgb{0.03f, 0.16f, 0.11f});
  const Rgb gold = {0.92f, 0.76f, 0.36f};
  StrokeRect(im, 10, 10, 502, 246, 3, gold);
  StrokeRect(im, 18, 18, 494, 238, 1.5f, gold);
  for (int i = 0; i < 5; i++) {
    DrawTextC(im, "*", 256.0f + 40.0f * static_cast<float>(i - 2), 30, 2.0f * kBoardAspect, 2.6f,
              gold);
  }
  BoardText(im, "GRAND HOTEL", 256, 64, 7.0f, 440, gold, Rgb{0.0f, 0.08f, 0.05f}, 1.5f);
  FillRect(im, 150, 126, 362, 128, gold);
  DrawTextC(im, "NEXT STOP - VALLEY JUNCTION", 256, 146, 1.8f * kBoardAspect, 3.0f,
            Rgb{0.95f, 0.93f, 0.85f});
  DrawTextC(im, "ROOMS FROM $2", 256, 186, 2.8f * kBoardAspect, 4.0f, gold);
  return im;
}

static Image Billboard7() {  // newspaper: off-white, black type
  Image im = NewImage(512, 256, Rgb{0.93f, 0.91f, 0.84f});
  const Rgb ink = {0.08f, 0.08f, 0.08f};
  BoardText(im, "THE RAILWAY TIMES", 256, 12, 4.6f, 480, ink, ink, 0.0f);
  FillRect(im, 16, 50, 496, 53, ink);
  FillRect(im, 16, 56, 496, 57, ink);
  BoardText(im, "NEW LINE OPENS!", 256, 68, 5.0f, 470, Rgb{0.6f, 0.05f, 0.05f}, ink, 0.0f);
  // A picture and columns of small print.
  FillRect(im, 24, 120, 190, 236, Rgb{0.55f, 0.55f, 0.52f});
  Locomotive(im, 34, 222, 0.55f, Rgb{0.15f, 0.15f, 0.15f});
  const char* lines[] = {"THE VALLEY BRANCH IS OPEN", "TO ALL TRAFFIC FROM TODAY.",
                         "TRAINS RUN EVERY HOUR",     "BETWEEN THE JUNCTION AND",
                         "THE IRON WORKS. FIRST",     "CLASS RETURN 50 CENTS."};
  for (int i = 0; i < 6; i++) {
    DrawText(im, lines[i], 204, 124.0f + 19.0f * static_cast<float>(i), 0.95f * kBoardAspect, 1.8f,
             ink);
  }
  DrawTextC(im, "PRICE 2 CENTS", 256, 240, 0.9f * kBoardAspect, 1.5f, ink);
  return im;
}

static Image Billboard8() {  // crossing sign: crossbuck on red, white words
  Image im = NewImage(512, 256, Rgb{0.62f, 0.08f, 0.07f});
  VGradient(im, 0, 256, Rgb{0.70f, 0.10f, 0.08f}, Rgb{0.48f, 0.05f, 0.05f});
  const Rgb white = {0.97f, 0.97f, 0.95f}, black = {0.06f, 0.05f, 0.05f};
  const float cx = 128, cy = 118, arm = 90, k = kBoardAspect * 0.9f;
  FillRect(im, cx - 5 * k, cy, cx + 5 * k, 256, Rgb{0.3f, 0.3f, 0.3f});
  for (int d = -1; d <= 1; d += 2) {
    FillCapsule(im, cx - arm * 0.7f * k, cy - arm * 0.7f * static_cast<float>(d),
                cx + arm * 0.7f * k, cy + arm * 0.7f * static_cast<float>(d), 18, black);
    FillCapsule(im, cx - arm * 0.7f * k, cy - arm * 0.7f * static_cast<float>(d),
                cx + arm * 0.7f * k, cy + arm * 0.7f * static_cast<float>(d), 15, white);
  }
  const char* words[] = {"STOP", "LOOK", "LISTEN"};
  for (int i = 0; i < 3; i++) {
    BoardText(im, words[i], 370, 18.0f + 78.0f * static_cast<float>(i), 7.0f, 250, white, black,
              2.0f);
  }
  return im;
}

// ---------------------------------------------------------------------------------------------
// Box cars and the flat car

struct BoxCarLook {
  Rgb body, letter, roof, walk;
  const char* name;
  const char* name2;
  const char* number;
  const char* herald;
  uint32_t seed;
};

// Side: 512 x 128 over 180 x 50 units (a texel is 1.1 times as tall as it is wide).
static Image BoxCarSide(const BoxCarLook& L) {
  const float aspect = 1.1f;
  Image im = NewImage(512, 128, L.body);
  Boards(im, 0, 512, 0, 128, 12.8f, L.body, L.seed);
  // Door: planks of its own, a frame, the track it slides on and a handle.
  const float d0 = 198, d1 = 314;
  Boards(im, d0, d1, 12, 118, 14.5f, Scale(L.body, 0.93f), L.seed + 1);
  StrokeRect(im, d0, 12, d1, 118, 3, Scale(L.body, 0.55f));
  FillRect(im, d0 + 3, 60, d1 - 3, 64, Scale(L.body, 0.7f));
  FillRect(im, 150, 8, 340, 13, Grey(0.16f));
  FillRect(im, 150, 116, 340, 120, Grey(0.16f));
  FillRect(im, d1 - 14, 50, d1 - 10, 84, Grey(0.2f));
  // Sills top and bottom with rivets, and grab irons near the ends.
  FillRect(im, 0, 0, 512, 6, Scale(L.body, 0.6f));
  FillRect(im, 0, 119, 512, 128, Scale(L.body, 0.5f));
  for (int i = 0; i < 32; i++)
    DrawRivet(im, 8.0f + 16.0f * static_cast<float>(i), 123.5f, 1.8f * aspect, 1.8f,
              Scale(L.body, 0.6f));
  for (int e = 0; e < 2; e++) {
    const float x = e ? 500.0f : 3.0f;
    for (int r = 0; r < 5; r++)
      FillRect(im, x, 40.0f + 16.0f * static_cast<float>(r), x + 9,
               42.0f + 16.0f * static_cast<float>(r), Grey(0.12f));
  }
  // Lettering: road name and number left of the door, herald and car data right of it.
  float cw, ch;
  const float left = 106;
  if (L.name2[0]) {
    FitText(L.name, 164, 3.6f, aspect, &cw, &ch);
    DrawTextC(im, L.name, left, 18, cw, ch, L.letter);
    FitText(L.name2, 164, 3.6f, aspect, &cw, &ch);
    DrawTextC(im, L.name2, left, 46, cw, ch, L.letter);
  } else {
    FitText(L.name, 164, 4.4f, aspect, &cw, &ch);
    DrawTextC(im, L.name, left, 30, cw, ch, L.letter);
  }
  DrawTextC(im, L.number, left, 80, 3.2f * aspect, 3.2f, L.letter);
  const float hx = 410, hy = 46;
  StrokeEllipse(im, hx, hy, 30 * aspect, 30, 3, L.letter);
  StrokeEllipse(im, hx, hy, 24 * aspect, 24, 1.2f, L.letter);
  DrawTextC(im, L.herald, hx, hy - 10.5f, 3.0f * aspect, 3.0f, L.letter);
  DrawTextC(im, "CAPY 80000", hx, 84, 1.2f * aspect, 1.2f, L.letter);
  DrawTextC(im, "LD LMT 98200", hx, 95, 1.2f * aspect, 1.2f, L.letter);
  DrawTextC(im, "LT WT 41800  BLT 1-52", hx, 106, 1.2f * aspect, 1.2f, L.letter);
  Weather(im, L.seed + 2, 0.08f, 0.25f, 0.25f);
  return im;
}

// End: 256 x 256 over 45 x 50 units; ribbed steel, a brake wheel and a ladder.
static Image BoxCarEnd(const BoxCarLook& L) {
  Image im = NewImage(256, 256, L.body);
  for (int y = 0; y < 256; y++) {
    const float rib = 0.5f + 0.5f * SinT(static_cast<double>(y) / 30.0);
    const float k = 0.85f + 0.2f * rib * rib - 0.08f * (1.0f - rib);
    for (int x = 0; x < 256; x++) PixelAt(im, x, y) = Scale(L.body, k);
  }
  FillRect(im, 0, 0, 256, 10, Scale(L.body, 0.6f));
  FillRect(im, 0, 240, 256, 256, Scale(L.body, 0.45f));
  FillRect(im, 0, 0, 12, 256, Scale(L.body, 0.75f));
  FillRect(im, 244, 0, 256, 256, Scale(L.body, 0.75f));
  // Ladder.
  const Rgb iron = Grey(0.12f);
  FillRect(im, 188, 24, 193, 240, iron);
  FillRect(im, 226, 24, 231, 240, iron);
  for (int r = 0; r < 9; r++)
    FillRect(im, 188, 36.0f + 24.0f * static_cast<float>(r), 231,
             40.0f + 24.0f * static_cast<float>(r), iron);
  // Brake wheel on its staff.
  FillRect(im, 66, 50, 71, 240, iron);
  StrokeEllipse(im, 68, 44, 26, 24, 5, iron);
  for (int s = 0; s < 5; s++) {
    const float a = static_cast<float>(s) / 5.0f;
    FillCapsule(im, 68, 44, 68 + 24 * CosT(a), 44 + 22 * SinT(a), 1.8f, iron);
  }
  DrawText(im, L.number, 90, 214, 1.6f * 0.9f, 1.6f, L.letter);
  Weather(im, L.seed + 3, 0.1f, 0.3f, 0.2f);
  return im;
}

static Image BoxCarTop(const BoxCarLook& L) {
  Image im = NewImage(512, 64, L.roof);
  CarRoof(im, L.roof, L.walk, 12, 12, L.seed + 4);
  Weather(im, L.seed + 5, 0.15f, 0.0f, 0.0f);
  return im;
}

// Flat car: side sill 512 x 32 over 165 x 5 units, deck 512 x 64, end sill 128 x 32.
static Image FlatCarSide() {
  const Rgb steel = {0.20f, 0.19f, 0.19f};
  Image im = NewImage(512, 32, steel);
  FillRect(im, 0, 0, 512, 3, Grey(0.32f));
  FillRect(im, 0, 29, 512, 32, Grey(0.1f));
  for (int i = 0; i < 12; i++) {
    const float x = 22.0f + 42.0f * static_cast<float>(i);
    FillRect(im, x, 4, x + 9, 26, Grey(0.12f));  // stake pockets
    FillRect(im, x + 1, 4, x + 8, 6, Grey(0.3f));
  }
  float cw, ch;
  FitText("FERROVANE 8120", 300, 2.6f, 0.5f, &cw, &ch);
  // Between the stake pockets: lettering on a clean patch.
  FillRect(im, 148, 5, 358, 27, steel);
  DrawTextC(im, "FERROVANE 8120", 253, 16.0f - 3.5f * ch, cw, ch, Rgb{0.92f, 0.92f, 0.88f});
  Weather(im, 811, 0.1f, 0.2f, 0.2f);
  return im;
}

static Image FlatCarTop() {
  Image im = NewImage(512, 64, Grey(0.0f));
  const Rgb wood = {0.52f, 0.44f, 0.34f};
  for (int y = 0; y < 64; y++) {
    const int plank = y / 8;
    const float v = (static_cast<float>(y) + 0.5f) / 64.0f;
    for (int x = 0; x < 512; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / 512.0f;
      float k = 0.85f + 0.2f * Rand2(plank, 0, 821);
      k *= 0.85f + 0.3f * Noise(u * 96.0f, v * 24.0f, 96, 24, 823);
      if (y % 8 == 0) k *= 0.45f;
      const float joint = std::fmod(u * 3.0f + Rand2(plank, 1, 825), 1.0f);
      if (joint < 0.004f) k *= 0.4f;
      PixelAt(im, x, y) = Scale(wood, k);
    }
  }
  for (int i = 0; i < 24; i++) {
    for (int p = 0; p < 8; p++)
      FillRect(im, 10.0f + 21.0f * static_cast<float>(i), 3.0f + 8.0f * static_cast<float>(p),
               12.0f + 21.0f * static_cast<float>(i), 5.0f + 8.0f * static_cast<float>(p),
               Grey(0.2f), 0.6f);
  }
  Weather(im, 827, 0.15f, 0.0f, 0.0f);
  return im;
}

static Image FlatCarEnd() {
  Image im = NewImage(128, 32, Rgb{0.20f, 0.19f, 0.19f});
  FillRect(im, 0, 0, 128, 3, Grey(0.32f));
  FillRect(im, 0, 29, 128, 32, Grey(0.1f));
  FillRect(im, 52, 10, 76, 26, Grey(0.1f));  // coupler pocket
  for (int i = 0; i < 4; i++)
    DrawRivet(im, 12.0f + 34.0f * static_cast<float>(i), 16, 2.2f, 3.0f, Grey(0.3f));
  Weather(im, 831, 0.1f, 0.0f, 0.2f);
  return im;
}

// ---------------------------------------------------------------------------------------------
// Caboose

static const Rgb kCabooseRed = {0.64f, 0.13f, 0.09f};
static const Rgb kTrim = {0.92f, 0.86f, 0.68f};

// A window with a cream frame, dark glass catching the sky, and a sash bar across.
static void Window(Image& im, float x0, float y0, float x1, float y1, float frame) {
  FillRect(im, x0 - frame * 0.4f + 2, y0 + 2, x1 + frame * 0.4f + 2, y1 + frame * 0.4f + 2,
           Grey(0.0f), 0.3f);
  FillRect(im, x0, y0, x1, y1, kTrim);
  const float gx0 = x0 + frame, gy0 = y0 + frame, gx1 = x1 - frame, gy1 = y1 - frame;
  for (int y = static_cast<int>(gy0); y < static_cast<int>(gy1); y++) {
    for (int x = static_cast<int>(gx0); x < static_cast<int>(gx1); x++) {
      const float a =
          (static_cast<float>(x) - gx0) / (gx1 - gx0) + (static_cast<float>(y) - gy0) / (gy1 - gy0);
      const float glint = SmoothStep(0.5f, 0.65f, a) * SmoothStep(0.95f, 0.8f, a);
      PixelAt(im, x, y) =
          Mix(Rgb{0.08f, 0.11f, 0.16f}, Rgb{0.42f, 0.52f, 0.62f}, 0.25f + 0.5f * glint);
    }
  }
  FillRect(im, gx0, (gy0 + gy1) / 2.0f - frame * 0.35f, gx1, (gy0 + gy1) / 2.0f + frame * 0.35f,
           kTrim);
}

// Box side: 512 x 256 over 108 x 38 units (a texel is 0.70 times as tall as it is wide).
static Image CabooseBoxSide() {
  const float aspect = 0.7f;
  Image im = NewImage(512, 256, kCabooseRed);
  Boards(im, 0, 512, 0, 256, 10.7f, kCabooseRed, 901);
  FillRect(im, 0, 0, 512, 12, Scale(kCabooseRed, 0.6f));
  FillRect(im, 0, 238, 512, 256, Grey(0.12f));
  Window(im, 78, 44, 134, 150, 7);
  Window(im, 378, 44, 434, 150, 7);
  DrawTextC(im, "FERROVANE", 256, 62, 3.6f * aspect, 5.0f, kTrim);
  DrawTextC(im, "C 27", 256, 140, 3.6f * aspect, 4.4f, kTrim);
  for (int e = 0; e < 2; e++) {
    const float x = e ? 494.0f : 12.0f;
    FillRect(im, x, 60, x + 6, 210, Rgb{0.85f, 0.8f, 0.25f});
  }
  Weather(im, 903, 0.08f, 0.25f, 0.2f);
  return im;
}

// Box end: 256 x 256 over 45 x 38 units; a door with a window in the middle.
static Image CabooseBoxEnd() {
  const float aspect = 0.84f;
  Image im = NewImage(256, 256, kCabooseRed);
  Boards(im, 0, 256, 0, 256, 10.7f, kCabooseRed, 911);
  FillRect(im, 0, 0, 256, 12, Scale(kCabooseRed, 0.6f));
  const float d0 = 128 - 44 * aspect, d1 = 128 + 44 * aspect;
  FillRect(im, d0 - 6, 40, d1 + 6, 256, kTrim);
  FillRect(im, d0, 46, d1, 256, Scale(kCabooseRed, 0.85f));
  StrokeRect(im, d0 + 8, 150, d1 - 8, 240, 3, Scale(kCabooseRed, 0.6f));
  Window(im, d0 + 10, 58, d1 - 10, 134, 5);
  FillEllipse(im, d1 - 10, 170, 4 * aspect, 4, Rgb{0.8f, 0.7f, 0.3f});
  Window(im, 18, 70, 18 + 46 * aspect, 130, 5);
  Window(im, 238 - 46 * aspect, 70, 238, 130, 5);
  Weather(im, 913, 0.08f, 0.25f, 0.2f);
  return im;
}

// Cupola sides and ends: 256 x 64 over 46 x 14 units (a texel is 1.24 times as tall as wide).
static Image CabooseCabSide() {
  Image im = NewImage(256, 64, kCabooseRed);
  Boards(im, 0, 256, 0, 64, 10.7f, kCabooseRed, 921);
  FillRect(im, 0, 0, 256, 5, Scale(kCabooseRed, 0.6f));
  Window(im, 44, 12, 96, 52, 5);
  Window(im, 160, 12, 212, 52, 5);
  Weather(im, 923, 0.08f, 0.2f, 0.1f);
  return im;
}

static Image CabooseRoof(int w, int h, float walkRows, uint32_t seed) {
  const Rgb roof = {0.20f, 0.15f, 0.13f};
  Image im = NewImage(w, h, roof);
  CarRoof(im, roof, Rgb{0.40f, 0.33f, 0.27f}, w / 40, walkRows, seed);
  Weather(im, seed + 1, 0.15f, 0.0f, 0.0f);
  return im;
}

// Steel sill: 512 x 32, rivets along it.
static Image CabooseBaseSide() {
  const Rgb steel = {0.21f, 0.19f, 0.18f};
  Image im = NewImage(512, 32, steel);
  FillRect(im, 0, 0, 512, 3, Grey(0.36f));
  FillRect(im, 0, 28, 512, 32, Grey(0.1f));
  for (int i = 0; i < 32; i++)
    DrawRivet(im, 8.0f + 16.0f * static_cast<float>(i), 16, 2.2f, 3.2f, Grey(0.3f));
  Weather(im, 931, 0.12f, 0.0f, 0.15f);
  return im;
}

// Tread plate, seamless: raised bars in alternating directions.
static Image CabooseBaseTop() {
  const int N = 256;
  const Rgb steel = {0.50f, 0.50f, 0.49f};
  Image im = NewImage(N, N, steel);
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float u = (static_cast<float>(x) + 0.5f) / N, v = (static_cast<float>(y) + 0.5f) / N;
      const int cx = x / 16, cy = y / 16;
      const float lx = static_cast<float>(x % 16) - 7.5f, ly = static_cast<float>(y % 16) - 7.5f;
      const float s = ((cx + cy) % 2) ? 1.0f : -1.0f;
      const float a = (lx + s * ly) * 0.7071f, b = (lx - s * ly) * 0.7071f;
      const float d = std::sqrt((a / 6.0f) * (a / 6.0f) + (b / 1.8f) * (b / 1.8f));
      float k = 0.85f + 0.25f * Fbm(u, v, 4, 4, 3, 941) + 0.04f * (Rand2(x, y, 943) - 0.5f);
      if (d < 1.0f) k *= 1.0f + 0.25f * (-(lx + ly) / 10.0f) * (1.0f - d) + 0.1f;
      else if (d < 1.3f && lx + ly > 0.0f) k *= 0.8f;
      PixelAt(im, x, y) = Scale(steel, k);
    }
  }
  return im;
}

// ---------------------------------------------------------------------------------------------
// Steam engine

static const Rgb kEngineBlack = {0.11f, 0.11f, 0.12f};
static const Rgb kGold = {0.88f, 0.70f, 0.30f};

// Cab side: 256 x 256 over 53 x 46 units (a texel is 0.87 times as tall as wide).
static Image EngineCabSide() {
  const float aspect = 0.87f;
  Image im = NewImage(256, 256, kEngineBlack);
  for (int y = 0; y < 256; y++) {
    for (int x = 0; x < 256; x++) {
      PixelAt(im, x, y) =
          Scale(kEngineBlack, 0.9f + 0.25f * Fbm(x / 256.0f, y / 256.0f, 3, 3, 3, 1001));
    }
  }
  // Window opening with a frame and a bar down the middle.
  FillRoundRect(im, 56, 26, 200, 114, 10, Grey(0.32f));
  FillRoundRect(im, 64, 34, 192, 106, 7, Rgb{0.07f, 0.09f, 0.12f});
  for (int y = 34; y < 106; y++) {
    for (int x = 64; x < 192; x++) {
      const float a = static_cast<float>(x - 64) / 128.0f + static_cast<float>(y - 34) / 72.0f;
      Blend(im, x, y, Rgb{0.45f, 0.55f, 0.65f},
            0.35f * SmoothStep(0.55f, 0.7f, a) * SmoothStep(1.0f, 0.85f, a));
    }
  }
  FillRect(im, 125, 34, 131, 106, Grey(0.32f));
  // Gold lining and the engine's number.
  StrokeRect(im, 12, 128, 244, 238, 2.5f, kGold);
  DrawTextShadowed(im, "103", 128, 152, 9.0f * aspect, 9.0f, kGold, Grey(0.0f), 2.5f);
  for (int i = 0; i < 15; i++) {
    DrawRivet(im, 8.0f + 17.2f * static_cast<float>(i), 248, 2.4f / aspect, 2.4f, Grey(0.2f));
    DrawRivet(im, 8.0f + 17.2f * static_cast<float>(i), 8, 2.4f / aspect, 2.4f, Grey(0.2f));
  }
  return im;
}

// Cab front and back (coloured by the engine): light panel with two round spectacle windows.
static Image EngineCabEnd() {
  const float aspect = 1.19f;  // 39 x 46 units on 256 x 256
  Image im = NewImage(256, 256, Grey(0.86f));
  for (int y = 0; y < 256; y++) {
    for (int x = 0; x < 256; x++) {
      PixelAt(im, x, y) = Grey(0.82f + 0.08f * Fbm(x / 256.0f, y / 256.0f, 3, 3, 3, 1011));
    }
  }
  for (int w = 0; w < 2; w++) {
    const float cx = w ? 186.0f : 70.0f, cy = 76;
    FillEllipse(im, cx, cy, 38 * aspect, 38, Grey(0.3f));
    FillEllipse(im, cx, cy, 31 * aspect, 31, Rgb{0.08f, 0.10f, 0.13f});
    FillEllipse(im, cx - 10, cy - 10, 10 * aspect, 7, Rgb{0.5f, 0.58f, 0.66f}, 0.4f);
  }
  FillRect(im, 0, 150, 256, 153, Grey(0.5f));
  for (int i = 0; i < 15; i++) {
    DrawRivet(im, 8.0f + 17.2f * static_cast<float>(i), 8, 2.4f * aspect, 2.4f, Grey(0.8f));
    DrawRivet(im, 8.0f + 17.2f * static_cast<float>(i), 248, 2.4f * aspect, 2.4f, Grey(0.8f));
  }
  return im;
}

// Smokebox front, drawn as seen, then transposed for the cap's mapping.
static Image EngineBoilerFront() {
  const int N = 256;
  const float c = 128.0f, R = 127.0f;
  Image im = NewImage(N, N, Grey(0.13f));
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      const float dx = (static_cast<float>(x) + 0.5f - c) / R,
                  dy = (static_cast<float>(y) + 0.5f - c) / R;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float light = r > 0.0f ? (-dx - dy) / (1.4142f * r) : 0.0f;  // lit from the upper left
      float k = 0.15f + 0.03f * Fbm(x / 256.0f, y / 256.0f, 4, 4, 3, 1021);
      if (r > 0.9f) k = 0.30f + 0.12f * light;            // rim
      else if (r > 0.86f && r <= 0.9f) k = 0.09f;         // groove
      else if (r < 0.64f) k = 0.19f + 0.03f * light * r;  // door
      else if (r < 0.67f) k = 0.19f + 0.12f * light;      // door edge
      PixelAt(im, x, y) = {k, k, k * 1.05f};
    }
  }
  for (int i = 0; i < 20; i++) {
    const float a = static_cast<float>(i) / 20.0f;
    DrawRivet(im, c + 0.77f * R * CosT(a), c + 0.77f * R * SinT(a), 4.0f, 4.0f, Grey(0.3f));
  }
  // Hinge straps across the door, the dart handle in the middle, the number plate on top.
  for (int s = -1; s <= 1; s += 2) {
    const float y = c + 0.3f * R * static_cast<float>(s);
    FillRoundRect(im, c - 0.76f * R, y - 6, c + 0.2f * R, y + 6, 4, Grey(0.33f));
    FillRect(im, c - 0.76f * R, y - 6, c + 0.2f * R, y - 4, Grey(0.5f));
  }
  FillEllipse(im, c, c, 12, 12, Grey(0.55f));
  FillCapsule(im, c - 26, c, c + 26, c, 3.5f, Grey(0.55f));
  FillCapsule(im, c, c - 20, c, c + 20, 3.0f, Grey(0.45f));
  FillEllipse(im, c, c - 0.48f * R, 0.3f * R, 0.12f * R, kGold);
  FillEllipse(im, c, c - 0.48f * R, 0.27f * R, 0.095f * R, Grey(0.08f));
  DrawTextC(im, "103", c, c - 0.48f * R - 7, 1.9f, 2.0f, kGold);
  return Transposed(im);
}

// Tank side: 512 x 128 over 88 x 18 units, coloured by the engine: a light panel with dark
// lettering and lining.
static Image EngineTankSide() {
  const float aspect = 0.82f;
  Image im = NewImage(512, 128, Grey(0.88f));
  for (int y = 0; y < 128; y++) {
    for (int x = 0; x < 512; x++) {
      PixelAt(im, x, y) = Grey(0.84f + 0.08f * Fbm(x / 512.0f, y / 128.0f, 4, 2, 3, 1031));
    }
  }
  const Rgb ink = Grey(0.12f);
  StrokeRect(im, 14, 16, 498, 112, 2.5f, ink);
  StrokeRect(im, 20, 22, 492, 106, 1.0f, ink);
  for (int i = 0; i < 32; i++) {
    DrawRivet(im, 8.0f + 16.0f * static_cast<float>(i), 6, 2.2f / aspect, 2.2f, Grey(0.8f));
    DrawRivet(im, 8.0f + 16.0f * static_cast<float>(i), 122, 2.2f / aspect, 2.2f, Grey(0.8f));
  }
  float cw, ch;
  FitText("FERROVANE", 420, 7.0f, aspect, &cw, &ch);
  DrawTextShadowed(im, "FERROVANE", 256, 64.0f - 3.5f * ch, cw, ch, ink, Grey(0.55f), 2.0f);
  return im;
}

// Spoked wheel face filling the texture: tyre, rim, spokes, hub; a counterweight on engine
// drivers.
static Image Wheel(int spokes, Rgb body, Rgb tyre, bool counterweight, uint32_t seed) {
  const int N = 256;
  const float c = 128.0f, R = 127.0f;
  Image im = NewImage(N, N, body);
  for (int y = 0; y < N; y++) {
    for (int x = 0; x < N; x++) {
      Rgb sum = {0.0f, 0.0f, 0.0f};
      for (int s = 0; s < 4; s++) {
        const float px = static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s & 1);
        const float py = static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s >> 1);
        const float dx = (px - c) / R, dy = (py - c) / R;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float light = r > 0.0f ? (-dx - dy) / (1.4142f * r) : 0.0f;
        Rgb col;
        if (r > 0.86f) {
          col = Scale(tyre, 0.85f + 0.25f * light + 0.1f * SmoothStep(0.86f, 1.0f, r));
        } else if (r > 0.72f) {
          col = Scale(body, r > 0.84f ? 0.55f : 1.0f + 0.15f * light);
        } else if (r < 0.2f) {
          col = Scale(body, r < 0.1f ? 1.35f + 0.2f * light : (r > 0.18f ? 0.6f : 1.15f));
        } else {
          // Spokes taper from hub to rim; the gaps show the dark behind the wheel.
          bool onSpoke = false;
          for (int k = 0; k < spokes; k++) {
            const float a = (static_cast<float>(k) + 0.5f) / static_cast<float>(spokes);
            const float ex = CosT(a), ey = SinT(a);
            const float along = dx * ex + dy * ey, across = std::fabs(dx * ey - dy * ex);
            if (along > 0.0f && across < 0.075f - 0.035f * along) onSpoke = true;
          }
          col = onSpoke ? Scale(body, 1.0f + 0.1f * light) : Grey(0.03f);
          if (counterweight && dy > 0.44f && r > 0.24f)
            col = Scale(body, dy < 0.46f ? 1.3f : 0.95f + 0.1f * light);
        }
        sum = Add(sum, col);
      }
      PixelAt(im, x, y) = Scale(sum, 0.25f * (0.96f + 0.08f * Rand2(x, y, seed)));
    }
  }
  return im;
}

// Side rod: 512 x 32 over 94 x 4 units; polished steel with bosses at the crank pins.
static Image EngineSideBar() {
  Image im = NewImage(512, 32, Grey(0.0f));
  for (int y = 0; y < 32; y++) {
    const float v = (static_cast<float>(y) + 0.5f) / 32.0f;
    const float l = 0.35f + 0.45f * Bump(v - 0.35f, 0.18f) - 0.15f * v;
    for (int x = 0; x < 512; x++) {
      const float k = l + 0.04f * (Noise(x / 16.0f, v * 32.0f, 32, 32, 1041) - 0.5f);
      PixelAt(im, x, y) = {k * 0.97f, k, k * 1.04f};
    }
  }
  FillRect(im, 0, 0, 512, 1.5f, Grey(0.15f));
  FillRect(im, 0, 30.5f, 512, 32, Grey(0.1f));
  const float aspect = 0.68f;
  for (int i = 0; i < 3; i++) {
    const float x = i == 0 ? 14.0f : (i == 1 ? 256.0f : 498.0f);
    FillEllipse(im, x, 16, 11 * aspect * 1.4f, 11, Grey(0.55f));
    FillEllipse(im, x, 16, 6 * aspect * 1.4f, 6, Grey(0.12f));
  }
  return im;
}

// ---------------------------------------------------------------------------------------------
// Writing

static int gWritten = 0;
static long gBytes = 0;

// Writes im as root + rel in the raw format, creating folders; ends the program on failure.
static void WriteRaw(const std::string& root, const char* rel, const Image& im) {
  const std::string path = root + "/" + rel;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::vector<uint8_t> bytes(4 + static_cast<size_t>(im.w) * static_cast<size_t>(im.h) * 3);
  bytes[0] = static_cast<uint8_t>(im.w & 0xff);
  bytes[1] = static_cast<uint8_t>((im.w >> 8) & 0xff);
  bytes[2] = static_cast<uint8_t>(im.h & 0xff);
  bytes[3] = static_cast<uint8_t>((im.h >> 8) & 0xff);
  size_t o = 4;
  for (const Rgb& p : im.px) {
    bytes[o++] = static_cast<uint8_t>(static_cast<int>(Clamp01(p.r) * 255.0f + 0.5f));
    bytes[o++] = static_cast<uint8_t>(static_cast<int>(Clamp01(p.g) * 255.0f + 0.5f));
    bytes[o++] = static_cast<uint8_t>(static_cast<int>(Clamp01(p.b) * 255.0f + 0.5f));
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "gen_textures: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  gWritten++;
  gBytes += static_cast<long>(bytes.size());
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_textures <library folder>\n");
    return 2;
  }
  FontInit();
  const std::string root = std::string(argv[1]) + "/Textures";

  WriteRaw(root, "Track/Track.raw", MakeTrack());

  WriteRaw(root, "Metals/Glinty-H.raw", MakeGlinty(true));
  WriteRaw(root, "Metals/Glinty-V.raw", MakeGlinty(false));
  WriteRaw(root, "Metals/Brushed-H.raw", MakeBrushed(true));
  WriteRaw(root, "Metals/Brushed-V.raw", MakeBrushed(false));
  WriteRaw(root, "Metals/Rivets.raw", MakeRivets());

  WriteRaw(root, "Ground/Texture1.raw", MakeGrass());
  WriteRaw(root, "Ground/Texture2.raw", MakeSand());
  WriteRaw(root, "Ground/Texture3.raw", MakeDirt());
  WriteRaw(root, "Ground/Texture4.raw", MakeSnow());
  WriteRaw(root, "Ground/Texture5.raw", MakeSilt());

  const Wave waves1[] = {
      {3, 5, 1.0f}, {-4, 7, 0.8f}, {9, 2, 0.5f}, {-11, 13, 0.35f}, {17, -9, 0.2f}};
  const Wave waves2[] = {
      {5, 2, 1.0f}, {2, -6, 0.7f}, {-8, 9, 0.45f}, {13, 11, 0.3f}, {-19, 6, 0.2f}};
  const Wave waves3[] = {
      {1, 4, 1.0f}, {6, 5, 0.6f}, {-7, 3, 0.5f}, {4, -15, 0.3f}, {21, 13, 0.15f}};
  WriteRaw(root, "Water/water1.raw",
           MakeWater(Rgb{0.06f, 0.20f, 0.42f}, Rgb{0.32f, 0.52f, 0.74f}, waves1, 5, 801));
  WriteRaw(root, "Water/water2.raw",
           MakeWater(Rgb{0.04f, 0.26f, 0.32f}, Rgb{0.26f, 0.58f, 0.60f}, waves2, 5, 803));
  WriteRaw(root, "Water/water3.raw",
           MakeWater(Rgb{0.08f, 0.24f, 0.20f}, Rgb{0.34f, 0.54f, 0.44f}, waves3, 5, 805));

  WriteRaw(root, "Sky/LightClouds.raw", MakeClouds());
  WriteRaw(root, "Sky/Smoke.raw", MakeSmoke());

  WriteRaw(root, "Billboard/Billboard1.raw", Billboard1());
  WriteRaw(root, "Billboard/Billboard2.raw", Billboard2());
  WriteRaw(root, "Billboard/Billboard3.raw", Billboard3());
  WriteRaw(root, "Billboard/Billboard4.raw", Billboard4());
  WriteRaw(root, "Billboard/Billboard5.raw", Billboard5());
  WriteRaw(root, "Billboard/Billboard6.raw", Billboard6());
  WriteRaw(root, "Billboard/Billboard7.raw", Billboard7());
  WriteRaw(root, "Billboard/Billboard8.raw", Billboard8());

  WriteRaw(root, "Cars/Engine1/CabSide1.raw", EngineCabSide());
  WriteRaw(root, "Cars/Engine1/CabSide2.raw", EngineCabEnd());
  WriteRaw(root, "Cars/Engine1/BoilerFront.raw", EngineBoilerFront());
  WriteRaw(root, "Cars/Engine1/TankSide.raw", EngineTankSide());
  WriteRaw(root, "Cars/Engine1/Wheel3.raw", Wheel(12, Grey(0.27f), Grey(0.72f), true, 1051));
  WriteRaw(root, "Cars/Engine1/SideBar.raw", EngineSideBar());
  WriteRaw(root, "Cars/Engine2/Wheel3.raw",
           Wheel(10, Rgb{0.62f, 0.10f, 0.08f}, Grey(0.85f), false, 1053));

  WriteRaw(root, "Cars/Caboose1/BaseSide.raw", CabooseBaseSide());
  WriteRaw(root, "Cars/Caboose1/BaseTop.raw", CabooseBaseTop());
  WriteRaw(root, "Cars/Caboose1/BoxSide.raw", CabooseBoxSide());
  WriteRaw(root, "Cars/Caboose1/BoxEnd.raw", CabooseBoxEnd());
  WriteRaw(root, "Cars/Caboose1/BoxTop.raw", CabooseRoof(512, 64, 12, 951));
  WriteRaw(root, "Cars/Caboose1/CabSide.raw", CabooseCabSide());
  WriteRaw(root, "Cars/Caboose1/CabTop.raw", CabooseRoof(256, 128, 0, 961));

  const BoxCarLook boxCars[4] = {
      {{0.50f, 0.17f, 0.11f},
       {0.95f, 0.94f, 0.90f},
       {0.42f, 0.15f, 0.10f},
       {0.40f, 0.34f, 0.28f},
       "FERROVANE",
       "",
       "1042",
       "FR",
       1101},
      {{0.36f, 0.24f, 0.16f},
       {0.94f, 0.88f, 0.70f},
       {0.30f, 0.21f, 0.15f},
       {0.42f, 0.36f, 0.30f},
       "VALLEY LINE",
       "",
       "2178",
       "VL",
       1201},
      {{0.86f, 0.68f, 0.20f},
       {0.16f, 0.10f, 0.07f},
       {0.32f, 0.22f, 0.15f},
       {0.40f, 0.34f, 0.28f},
       "HILLTOP DAIRY",
       "REFRIGERATOR",
       "3150",
       "HD",
       1301},
      {{0.36f, 0.43f, 0.38f},
       {0.95f, 0.95f, 0.92f},
       {0.46f, 0.48f, 0.47f},
       {0.38f, 0.34f, 0.30f},
       "IRONWOOD",
       "& PACIFIC",
       "4407",
       "IP",
       1401},
  };
  for (int b = 0; b < 4; b++) {
    char path[64];
    std::snprintf(path, sizeof(path), "Cars/BoxCar%d/End.raw", b + 1);
    WriteRaw(root, path, BoxCarEnd(boxCars[b]));
    std::snprintf(path, sizeof(path), "Cars/BoxCar%d/Top.raw", b + 1);
    WriteRaw(root, path, BoxCarTop(boxCars[b]));
    std::snprintf(path, sizeof(path), "Cars/BoxCar%d/Side.raw", b + 1);
    WriteRaw(root, path, BoxCarSide(boxCars[b]));
  }
  WriteRaw(root, "Cars/FlatCar1/End.raw", FlatCarEnd());
  WriteRaw(root, "Cars/FlatCar1/Top.raw", FlatCarTop());
  WriteRaw(root, "Cars/FlatCar1/Side.raw", FlatCarSide());

  std::printf("gen_textures: %d textures, %ld bytes, in %s\n", gWritten, gBytes, root.c_str());
  return 0;
}
