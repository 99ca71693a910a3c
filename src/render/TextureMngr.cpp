// TextureMngr: raw textures into GL texture objects.
// Rules: a file is read into one static pixel buffer of 512 x 512 x 3 bytes; a file that
// does not fit it or is shorter than its declared size is not loaded (id 0, one "WARNING:"
// line); a file that cannot be opened gets id 0 silently. Lookups cost one scan of the list.
#include "TextureMngr.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>

FileDef gTexFile[TEXTURE_MAX];
uint32_t gTexID[TEXTURE_MAX];
int gTextureFileCnt = 0;

static uint8_t gTexPixels[TEXTURE_DIM_MAX * TEXTURE_DIM_MAX * 3];

void TextureMngrInit() {
  std::memset(gTexFile, 0, sizeof(gTexFile));
  std::memset(gTexID, 0, sizeof(gTexID));
  gTextureFileCnt = 0;
}

// Checks the declared size against the limits and the data present; 1 when acceptable.
static int RawSizeIsValid(int w, int h, size_t pixelBytes, size_t pixelsSize, const char* name) {
  if (w <= 0 || h <= 0 || w > TEXTURE_DIM_MAX || h > TEXTURE_DIM_MAX ||
      static_cast<size_t>(w) * static_cast<size_t>(h) * 3 > pixelsSize) {
    std::printf("WARNING: texture '%s' is %d x %d, outside 1 x 1 to 512 x 512; not loaded\n", name,
                w, h);
    return 0;
  }
  if (pixelBytes < static_cast<size_t>(w) * static_cast<size_t>(h) * 3) {
    std::printf("WARNING: texture '%s' is shorter than its declared %d x %d; not loaded\n", name, w,
                h);
    return 0;
  }
  return 1;
}

TextureReadResult TextureReadRawStream(FILE* f, const char* name, uint8_t* pixels,
                                       size_t pixelsSize, int* width, int* height) {
  if (!f || !pixels || !width || !height) return TEXTURE_READ_BAD;
  if (!name) name = "(unnamed)";
  uint8_t header[4];
  if (std::fread(header, 1, sizeof(header), f) < sizeof(header)) {
    std::printf("WARNING: texture '%s' is shorter than its header; not loaded\n", name);
    return TEXTURE_READ_BAD;
  }
  const int w = static_cast<int16_t>(header[0] | (header[1] << 8));
  const int h = static_cast<int16_t>(header[2] | (header[3] << 8));
  // The size is checked before anything is read into the buffer.
  if (!RawSizeIsValid(w, h, pixelsSize, pixelsSize, name)) return TEXTURE_READ_BAD;
  const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
  const size_t got = std::fread(pixels, 1, need, f);
  if (!RawSizeIsValid(w, h, got, pixelsSize, name)) return TEXTURE_READ_BAD;
  *width = w;
  *height = h;
  return TEXTURE_READ_OK;
}

TextureReadResult TextureReadRawFile(const char* path, uint8_t* pixels, size_t pixelsSize,
                                     int* width, int* height) {
  if (!path) return TEXTURE_READ_BAD;
  FILE* f = std::fopen(path, "rb");
  if (!f) return TEXTURE_READ_NO_FILE;
  const TextureReadResult r = TextureReadRawStream(f, path, pixels, pixelsSize, width, height);
  std::fclose(f);
  return r;
}

uint32_t TextureLoadFromFile(const char* base, const char* relPath, int repeat, int envMode) {
  if (!base || !relPath) return 0;
  char path[FILE_PATH_MAX];
  const int len = std::snprintf(path, sizeof(path), "%s%s", base, relPath);
  if (len < 0 || len >= FILE_PATH_MAX) {
    std::printf("WARNING: texture path too long: '%s%s'; not loaded\n", base, relPath);
    return 0;
  }
  int w = 0, h = 0;
  if (TextureReadRawFile(path, gTexPixels, sizeof(gTexPixels), &w, &h) != TEXTURE_READ_OK) {
    return 0;
  }
  GLuint tid = 0;
  glGenTextures(1, &tid);
  glBindTexture(GL_TEXTURE_2D, tid);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(envMode));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of 3-byte pixels are not padded
  gluBuild2DMipmaps(GL_TEXTURE_2D, 3, w, h, GL_RGB, GL_UNSIGNED_BYTE, gTexPixels);
  return tid;
}

void TextureLoadAllFromFolder(const char* folder) {
  if (!folder) return;
  const int first = gTextureFileCnt;
  gTextureFileCnt =
      GetFileDefTree(gTexFile, gTextureFileCnt, TEXTURE_MAX, GetLibPath(), folder, "raw");
  for (int i = first; i < gTextureFileCnt; i++) {
    gTexID[i] = TextureLoadFromFile(GetLibPath(), gTexFile[i].relPath, 1, GL_DECAL);
  }
}

uint32_t TextureGetTIDByPath(const char* relPath) {
  const int i = GetFileDefIndex(gTexFile, gTextureFileCnt, relPath, nullptr);
  return i >= 0 ? gTexID[i] : gTexID[0];
}
