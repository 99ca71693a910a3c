// OSFileMngr: paths and folder listings.
// Rules: every buffer filled from a path or a directory entry gets a bounded copy; an entry
// whose name or path would not fit is skipped with a "WARNING:" line; a full list takes no
// further entries. Listing a folder costs O(n log n) in its entries (sorted by byte order).
// The program's real file is read from /proc/self/exe (the kernel follows every link); where
// that cannot be read, or is too long, the first argument stands in for it.
#include "OSFileMngr.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

char gAppPath[APP_PATH_MAX] = "";
char gLibPath[APP_PATH_MAX] = "Ferrovane-Library/";
char gUserLibPath[APP_PATH_MAX] = "";

static const char kLibFolder[] = "Ferrovane-Library/";
static const char kUserLibFolder[] = "ferrovane/";

// Length of program's folder part (through its last "/"); 0 without a "/".
static size_t ProgramFolderLength(const char* program) {
  const char* slash = std::strrchr(program, '/');
  return slash ? static_cast<size_t>(slash - program) + 1 : 0;
}

// True when program's folder followed by the library folder's name fits gLibPath.
static int ProgramFolderFits(const char* program) {
  return ProgramFolderLength(program) + sizeof(kLibFolder) - 1 < APP_PATH_MAX;
}

// The running program's real file into program (size bytes); 0 when it cannot be read or
// would not fit whole.
static int ReadRunningProgram(char* program, size_t size) {
  const ssize_t n = readlink("/proc/self/exe", program, size - 1);
  if (n <= 0 || static_cast<size_t>(n) >= size - 1) return 0;
  program[n] = '\0';
  return 1;
}

void SetAppPathFromProgram(const char* program) {
  size_t len = 0;
  if (program) {
    if (ProgramFolderFits(program)) {
      len = ProgramFolderLength(program);
      std::memcpy(gAppPath, program, len);
    } else {
      std::printf(
          "WARNING: InitOSFileMngr() program path is too long; using the current folder.\n");
    }
  }
  // len + the library folder's name and its zero fit both paths.
  gAppPath[len] = '\0';
  std::memcpy(gLibPath, gAppPath, len);
  std::memcpy(gLibPath + len, kLibFolder, sizeof(kLibFolder));
}

static int EndsWithSlash(const char* text) {
  const size_t len = std::strlen(text);
  return len > 0 && text[len - 1] == '/';
}

// gUserLibPath: $XDG_DATA_HOME/ferrovane/; where XDG_DATA_HOME is unset, empty or not an
// absolute path, $HOME/.local/share/ferrovane/; "" when HOME gives no absolute path either,
// or the path would not fit.
static void SetUserLibPath() {
  gUserLibPath[0] = '\0';
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  int len = 0;
  if (data && data[0] == '/') {
    len = std::snprintf(gUserLibPath, sizeof(gUserLibPath), "%s%s%s", data,
                        EndsWithSlash(data) ? "" : "/", kUserLibFolder);
  } else if (home && home[0] == '/') {
    len = std::snprintf(gUserLibPath, sizeof(gUserLibPath), "%s%s.local/share/%s", home,
                        EndsWithSlash(home) ? "" : "/", kUserLibFolder);
  }
  if (len < 0 || len >= APP_PATH_MAX) {
    std::printf("WARNING: InitOSFileMngr() per-user library path is too long; it is not used.\n");
    gUserLibPath[0] = '\0';
  }
}

void InitOSFileMngr(int argc, char** argv) {
  char program[FILE_PATH_MAX];
  if (ReadRunningProgram(program, sizeof(program)) && ProgramFolderFits(program)) {
    SetAppPathFromProgram(program);
  } else {
    SetAppPathFromProgram(argc > 0 && argv ? argv[0] : nullptr);
  }
  SetUserLibPath();
}

const char* GetLibPath() { return gLibPath; }

const char* GetUserLibPath() { return gUserLibPath; }

// Byte-order comparison for scandir.
static int CompareEntryNames(const dirent** a, const dirent** b) {
  return std::strcmp((*a)->d_name, (*b)->d_name);
}

// Reads the sorted entries of a folder; returns -1 when it cannot be opened.
static int ListFolder(const char* folder, dirent*** entries) {
  return scandir(folder, entries, nullptr, CompareEntryNames);
}

static void FreeFolderList(dirent** entries, int n) {
  for (int i = 0; i < n; i++) std::free(entries[i]);
  std::free(entries);
}

// True when name ends with ext and has at least one character before it.
static int NameHasExtension(const char* name, const char* ext) {
  const size_t n = std::strlen(name);
  const size_t e = std::strlen(ext);
  return n > e && std::strcmp(name + n - e, ext) == 0;
}

// Fills one FileDef; 0 (and a warning) when a field would not fit.
static int FillFileDef(FileDef* def, const char* base, const char* sub, const char* entry) {
  FileDef tmp;
  const int relLen = std::snprintf(tmp.relPath, sizeof(tmp.relPath), "%s%s", sub, entry);
  const int pathLen = std::snprintf(tmp.path, sizeof(tmp.path), "%s%s/%s", base, sub, entry);
  const int nameLen = std::snprintf(tmp.name, sizeof(tmp.name), "%s", entry);
  if (relLen < 0 || pathLen < 0 || nameLen < 0 || relLen >= FILE_NAME_MAX ||
      pathLen >= FILE_PATH_MAX || nameLen >= FILE_NAME_MAX) {
    std::printf("WARNING: GetFileDefList() skipped '%s%s': name or path too long\n", sub, entry);
    return 0;
  }
  char* dot = std::strrchr(tmp.name, '.');
  if (dot && dot != tmp.name) *dot = '\0';
  *def = tmp;
  return 1;
}

// folder = base + sub within the path limit; 0 (and a warning) when too long.
static int BuildFolderPath(char* folder, const char* base, const char* sub, const char* who) {
  const int len = std::snprintf(folder, APP_PATH_MAX, "%s%s", base, sub);
  if (len < 0 || len >= APP_PATH_MAX) {
    std::printf("WARNING: %s() folder path too long: '%s%s'\n", who, base, sub);
    return 0;
  }
  return 1;
}

int GetFileDefList(FileDef* list, int count, int max, const char* base, const char* sub,
                   const char* ext) {
  if (!list || !base || !sub) return count;
  if (count >= max) return count;
  char folder[APP_PATH_MAX];
  if (!BuildFolderPath(folder, base, sub, "GetFileDefList")) return count;
  dirent** entries = nullptr;
  const int n = ListFolder(folder, &entries);
  if (n < 0) {
    std::printf("WARNING: GetFileDefList() could not read from '%s'\n", folder);
    return count;
  }
  for (int i = 0; i < n; i++) {
    const char* entry = entries[i]->d_name;
    if (ext && !NameHasExtension(entry, ext)) continue;
    if (!FillFileDef(&list[count], base, sub, entry)) continue;
    count += 1;
    if (count >= max) {
      std::printf("WARNING: GetFileDefList() reached fileMax = %d\n", max);
      count = max;
      break;
    }
  }
  FreeFolderList(entries, n);
  return count;
}

static int IsFolderPath(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int GetUserFileDefList(FileDef* list, int count, int max, const char* sub, const char* ext) {
  if (!list || !sub || !gUserLibPath[0]) return count;
  char folder[APP_PATH_MAX];
  const int len = std::snprintf(folder, sizeof(folder), "%s%s", gUserLibPath, sub);
  // A path too long to test goes on to the listing, which says so.
  if (len >= 0 && len < APP_PATH_MAX && !IsFolderPath(folder)) return count;
  if (count >= max) {
    std::printf("WARNING: GetUserFileDefList() reached fileMax = %d; '%s' is not listed\n", max,
                folder);
    return count;
  }
  return GetFileDefList(list, count, max, gUserLibPath, sub, ext);
}

int GetFolderFileDefList(FileDef* list, int count, int max, const char* base, const char* sub,
                         const char* ext) {
  if (!list || !base || !sub) return count;
  char folder[APP_PATH_MAX];
  const int len = std::snprintf(folder, sizeof(folder), "%s%s", base, sub);
  // A path too long to test goes on to the listing, which says so.
  if (len >= 0 && len < APP_PATH_MAX && !IsFolderPath(folder)) return count;
  return GetFileDefList(list, count, max, base, sub, ext);
}

static int IsFolder(const char* folder, const char* entry) {
  char path[FILE_PATH_MAX];
  const int len = std::snprintf(path, sizeof(path), "%s%s", folder, entry);
  if (len < 0 || len >= FILE_PATH_MAX) return 0;
  return IsFolderPath(path);
}

int GetFileDefTree(FileDef* list, int count, int max, const char* base, const char* sub,
                   const char* ext) {
  if (!list || !base || !sub) return count;
  count = GetFileDefList(list, count, max, base, sub, ext);
  char folder[APP_PATH_MAX];
  if (!BuildFolderPath(folder, base, sub, "GetFileDefTree")) return count;
  dirent** entries = nullptr;
  const int n = ListFolder(folder, &entries);
  if (n < 0) {
    std::printf("WARNING: GetFileDefTree() could not read from '%s'\n", folder);
    return count;
  }
  // A folder path that does not end with "/" gets one between it and the entry.
  const size_t flen = std::strlen(folder);
  const char* sep = (flen > 0 && folder[flen - 1] == '/') ? "" : "/";
  char folderSep[APP_PATH_MAX + 1];
  std::snprintf(folderSep, sizeof(folderSep), "%s%s", folder, sep);
  for (int i = 0; i < n; i++) {
    const char* entry = entries[i]->d_name;
    if (entry[0] == '.' || !IsFolder(folderSep, entry)) continue;
    char subFolder[APP_PATH_MAX];
    const int len = std::snprintf(subFolder, sizeof(subFolder), "%s%s/", sub, entry);
    if (len < 0 || len >= APP_PATH_MAX) {
      std::printf("WARNING: GetFileDefTree() folder path too long: '%s%s/'\n", sub, entry);
      continue;
    }
    count = GetFileDefTree(list, count, max, base, subFolder, ext);
    if (count >= max) {
      std::printf("WARNING: GetFileDefTree() reached fileMax = %d\n", max);
      count = max;
      break;
    }
  }
  FreeFolderList(entries, n);
  return count;
}

int GetFileDefIndex(const FileDef* list, int count, const char* rel, const char* name) {
  if (!list) return 0;
  if (count <= 0 || (!rel && !name)) return -1;
  for (int i = 0; i < count; i++) {
    if (rel && std::strcmp(list[i].relPath, rel) == 0) return i;
    if (name && std::strcmp(list[i].name, name) == 0) return i;
  }
  return -1;
}

int TempFolderCreate(char* path, int size, const char* prefix) {
  if (!path || size <= 0) return 0;
  path[0] = '\0';
  const char* tmp = std::getenv("TMPDIR");
  if (!tmp || tmp[0] != '/') tmp = "/tmp";
  const int len = std::snprintf(path, static_cast<size_t>(size), "%s%s%sXXXXXX/", tmp,
                                EndsWithSlash(tmp) ? "" : "/", prefix ? prefix : "");
  if (len < 0 || len >= size) {
    path[0] = '\0';
    return 0;
  }
  path[len - 1] = '\0';  // mkdtemp wants the name's six X last
  if (!mkdtemp(path)) {
    path[0] = '\0';
    return 0;
  }
  path[len - 1] = '/';
  return 1;
}

void FolderRemoveTree(const char* path) {
  if (!path || !path[0]) return;
  DIR* d = opendir(path);
  if (d) {
    const char* sep = EndsWithSlash(path) ? "" : "/";
    while (const dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      char child[FILE_PATH_MAX];
      const int len = std::snprintf(child, sizeof(child), "%s%s%s", path, sep, e->d_name);
      if (len < 0 || len >= FILE_PATH_MAX) continue;  // left; the folder then stays too
      struct stat st;
      if (lstat(child, &st) == 0 && S_ISDIR(st.st_mode)) {
        FolderRemoveTree(child);
      } else {
        unlink(child);
      }
    }
    closedir(d);
  }
  rmdir(path);
}

void ConvPathToFileName(char* text) {
  if (!text) return;
  const size_t len = std::strlen(text);
  if (len < 3) return;
  for (size_t i = len - 2; i >= 1; i--) {
    if (text[i] == '.') {
      text[i] = '\0';
    } else if (text[i] == '/') {
      std::memmove(text, text + i + 1, std::strlen(text + i + 1) + 1);
      return;
    }
  }
}
