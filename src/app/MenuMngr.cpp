// MenuMngr: menu lists. The layout list holds up to 128 folders, the SLIF list up to 128
// files, both sorted by name (the listing's order). A layout entry's paths get a trailing "/"
// when it fits; one that does not fit is left out of the list with a "WARNING:" line.
#include "MenuMngr.h"

#include <cstdio>
#include <cstring>

FileDef gLayoutFileDefs[LAYOUT_LIST_MAX];
int gLayoutFileCnt = 0;
FileDef gSLIFFileDefs[SLIF_LIST_MAX];
int gSLIFFileCnt = 0;

// Appends "/" to text within size; 0 when it does not fit.
static int AppendSlash(char* text, size_t size) {
  const size_t len = std::strlen(text);
  if (len + 1 >= size) return 0;
  text[len] = '/';
  text[len + 1] = '\0';
  return 1;
}

void CreateLayoutsMenu() {
  std::memset(gLayoutFileDefs, 0, sizeof(gLayoutFileDefs));
  const int n = GetFileDefList(gLayoutFileDefs, 0, LAYOUT_LIST_MAX, GetLibPath(), "Layouts", ".layout");
  int kept = 0;
  for (int i = 0; i < n; i++) {
    FileDef def = gLayoutFileDefs[i];
    if (!AppendSlash(def.relPath, sizeof(def.relPath)) || !AppendSlash(def.path, sizeof(def.path))) {
      std::printf("WARNING: CreateLayoutsMenu() skipped '%s': path too long\n", def.path);
      continue;
    }
    gLayoutFileDefs[kept++] = def;
  }
  for (int i = kept; i < n; i++) std::memset(&gLayoutFileDefs[i], 0, sizeof(FileDef));
  gLayoutFileCnt = kept;
}

void CreateSLIFsMenu() {
  std::memset(gSLIFFileDefs, 0, sizeof(gSLIFFileDefs));
  gSLIFFileCnt = GetFileDefList(gSLIFFileDefs, 0, SLIF_LIST_MAX, GetLibPath(), "SLIF", ".slif");
}

const char* GetLayoutFolderPath(int i) {
  return (i >= 0 && i < LAYOUT_LIST_MAX) ? gLayoutFileDefs[i].path : "";
}

const char* GetSLIFFilePath(int i) {
  return (i >= 0 && i < SLIF_LIST_MAX) ? gSLIFFileDefs[i].path : "";
}

const char* GetSLIFName(int i) {
  return (i >= 0 && i < SLIF_LIST_MAX) ? gSLIFFileDefs[i].name : "";
}
