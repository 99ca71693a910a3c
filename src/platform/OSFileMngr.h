// OSFileMngr: the application and library paths, the per-user library, folder listings into
// FileDef tables, lookup by relative path or name, and path-to-name reduction.
// The library is found beside the running program's real file, so the program starts through
// a link, through PATH or from any folder. The per-user library ($XDG_DATA_HOME/ferrovane/,
// by default ~/.local/share/ferrovane/) holds the user's own layouts and track plans; it is
// only ever read. Private temporary folders (a plan converted for opening) are made under
// $TMPDIR or /tmp and removed whole. Lists belong to their callers (array + count + capacity).
// Listings are sorted by name in byte order so the program sees the same order on every file
// system. Called by main (start-up), the menus, the texture, model and train car loaders.
// Part of the platform layer (src/platform/): it includes no header of the program's own, so
// every module may use it.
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
extern char gUserLibPath[APP_PATH_MAX];

// Sets gAppPath to the folder of the running program's real file (of argv[0] when that cannot
// be read), gLibPath to it + "Ferrovane-Library/", and gUserLibPath from the environment.
void InitOSFileMngr(int argc, char** argv);
// Sets gAppPath to the folder of the program file named (ending with "/"; "" for a name
// without "/" or none) and gLibPath to it + "Ferrovane-Library/".
void SetAppPathFromProgram(const char* program);
// The library folder path, ending with "/".
const char* GetLibPath();
// The per-user library folder, ending with "/"; "" when there is none.
const char* GetUserLibPath();
// Appends the entries of folder base + sub that end in ext (any entry for a null ext);
// returns the new count, at most max.
int GetFileDefList(FileDef* list, int count, int max, const char* base, const char* sub,
                   const char* ext);
// As GetFileDefList over the per-user library's folder sub; the count unchanged, and no
// message, when the per-user library has no such folder.
int GetUserFileDefList(FileDef* list, int count, int max, const char* sub, const char* ext);
// As GetFileDefList over the folder base + sub; the count unchanged, and no message, when
// there is no such folder.
int GetFolderFileDefList(FileDef* list, int count, int max, const char* base, const char* sub,
                         const char* ext);
// As GetFileDefList, then the same for every sub-folder not starting with ".", depth-first.
int GetFileDefTree(FileDef* list, int count, int max, const char* base, const char* sub,
                   const char* ext);
// First index whose relPath equals rel or whose name equals name; -1 when none (0 for a null
// list).
int GetFileDefIndex(const FileDef* list, int count, const char* rel, const char* name);
// Makes a new folder, readable by this user only, named prefix + six random characters in
// $TMPDIR (when that is an absolute path) or else /tmp; its path, ending with "/", into path
// (size bytes). 1 on success; 0 when it cannot be made or its path does not fit (path "").
int TempFolderCreate(char* path, int size, const char* prefix);
// Removes a folder with everything in it; links inside are removed, never followed.
void FolderRemoveTree(const char* path);
// Reduces a path in place to its last component without extension ("a/b.c.d/" -> "b").
void ConvPathToFileName(char* text);
