// OSFileMngr: paths and folder listings.
// Rules: every buffer filled from a path or a directory entry gets a bounded copy; an entry
// whose name or path would not fit is skipped with a "WARNING:" line; a full list takes no
// further entries. Listing a folder costs O(n log n) in its entries (sorted by byte order).
#include "OSFileMngr.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

char gAppPath[APP_PATH_MAX] = "";
char gLibPath[APP_PATH_MAX] = "Ferrovane-Library/";

static const char kLibFolder[] = "Ferrovane-Library/";

void InitOSFileMngr(int argc, char** argv) {
  gAppPath[0] = '\0';
  if (argc > 0 && argv && argv[0]) {
    const char* slash = std::strrchr(argv[0], '/');
    if (slash) {
      const size_t len = static_cast<size_t>(slash - argv[0]) + 1;
      if (len + sizeof(kLibFolder) - 1 < APP_PATH_MAX) {
        std::memcpy(gAppPath, argv[0], len);
        gAppPath[len] = '\0';
      } else {
        std::printf("WARNING: InitOSFileMngr() program path is too long; using the current folder.\n");
      }
    }
  }
  std::snprintf(gLibPath, sizeof(gLibPath), "%s%s", gAppPath, kLibFolder);
}

const char* GetLibPath() { return gLibPath; }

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

static int IsFolder(const char* folder, const char* entry) {
  char path[FILE_PATH_MAX];
  const int len = std::snprintf(path, sizeof(path), "%s%s", folder, entry);
  if (len < 0 || len >= FILE_PATH_MAX) return 0;
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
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
