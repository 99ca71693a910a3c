// OSFileMngr: the application and library paths, folder listings into FileDef tables, lookup
// by relative path or name, and path-to-name reduction.
// Lists belong to their callers (array + count + capacity). Listings are sorted by name in
// byte order so the program sees the same order on every file system.
#pragma once

constexpr int FILE_NAME_MAX = 128;  // name and relPath: 127 characters and a zero
constexpr int FILE_PATH_MAX = 512;  // full path: 511 characters and a zero
constexpr int APP_PATH_MAX = 256;   // gAppPath, gLibPath and built folder paths: 255 + zero

struct FileDef {
  char name[FILE_NAME_MAX];     // entry name without its extension
  char relPath[FILE_NAME_MAX];  // sub-folder text + entry name (lookup key)
  char path[FILE_PATH_MAX];     // base + sub + "/" + entry name
};

extern char gAppPath[APP_PATH_MAX];
extern char gLibPath[APP_PATH_MAX];

// Sets gAppPath (folder of argv[0], ending with "/") and gLibPath (+ "Ferrovane-Library/").
void InitOSFileMngr(int argc, char** argv);
// The library folder path, ending with "/".
const char* GetLibPath();
// Appends the entries of folder base + sub that end in ext (any entry for a null ext);
// returns the new count, at most max.
int GetFileDefList(FileDef* list, int count, int max, const char* base, const char* sub,
                   const char* ext);
// As GetFileDefList, then the same for every sub-folder not starting with ".", depth-first.
int GetFileDefTree(FileDef* list, int count, int max, const char* base, const char* sub,
                   const char* ext);
// First index whose relPath equals rel or whose name equals name; -1 when none (0 for a null
// list).
int GetFileDefIndex(const FileDef* list, int count, const char* rel, const char* name);
// Reduces a path in place to its last component without extension ("a/b.c.d/" -> "b").
void ConvPathToFileName(char* text);
