// TextureMngr: every raw texture of the library's "Textures/" tree, loaded once at start-up
// into GL texture objects with mipmaps, and looked up by relative path.
// Tables: gTexFile (230 file entries) with gTexID beside it, count gTextureFileCnt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "OSFileMngr.h"

constexpr int TEXTURE_MAX = 230;
constexpr int TEXTURE_DIM_MAX = 512;  // raw images up to 512 x 512 pixels

extern FileDef gTexFile[TEXTURE_MAX];
extern uint32_t gTexID[TEXTURE_MAX];
extern int gTextureFileCnt;

// Result of reading a raw texture file.
enum TextureReadResult { TEXTURE_READ_OK = 0, TEXTURE_READ_NO_FILE = 1, TEXTURE_READ_BAD = 2 };

// Empties the list and the ids.
void TextureMngrInit();
// Lists folder (below the library path) and its sub-folders for "raw" files and loads each.
void TextureLoadAllFromFolder(const char* folder);
// Loads base + relPath into a new texture object; returns its id, 0 when not loaded.
uint32_t TextureLoadFromFile(const char* base, const char* relPath, int repeat, int envMode);
// Id of the listed texture whose relPath is relPath; the first texture's id when none is.
uint32_t TextureGetTIDByPath(const char* relPath);
// Reads a raw texture (16-bit little-endian width and height, then RGB rows) into pixels,
// which holds pixelsSize bytes. A file larger than 512 x 512, with a size of 0 or below, or
// shorter than its declared size is rejected with a "WARNING:" line naming it.
TextureReadResult TextureReadRawFile(const char* path, uint8_t* pixels, size_t pixelsSize,
                                     int* width, int* height);
// The same over an open stream (name is used in the warning).
TextureReadResult TextureReadRawStream(FILE* f, const char* name, uint8_t* pixels,
                                       size_t pixelsSize, int* width, int* height);
