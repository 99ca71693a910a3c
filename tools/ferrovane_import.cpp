// ferrovane-import: turns an XTrackCAD layout plan (.xtc) into a Ferrovane layout folder.
// The plan is read and converted (XtcImport's first phase) and written into a temporary folder
// beside the destination; the written layout is then read back through the simulator's own
// readers to set each switch as the plan saved it and, for a plan without placed cars, to
// stand the default train where it can run furthest (the second phase); the folder is renamed
// into place at the end, so a failure leaves nothing half-written.
// Exit status: 0 on success, 1 on any error, 2 for a wrong command line.
//
// Usage: ferrovane-import PLAN.xtc [--name NAME] [--library DIR] [--all-layers] [--force]
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "XtcConvert.h"
#include "XtcImport.h"
#include "XtcReader.h"

namespace {

bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void RemoveTree(const std::string& path) {
  DIR* d = opendir(path.c_str());
  if (d) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      const std::string child = path + "/" + n;
      if (IsDir(child)) {
        RemoveTree(child);
      } else {
        unlink(child.c_str());
      }
    }
    closedir(d);
  }
  rmdir(path.c_str());
}

bool MakeDirs(const std::string& path) {
  std::string at;
  for (size_t i = 0; i <= path.size(); i++) {
    if (i == path.size() || path[i] == '/') {
      if (!at.empty() && !IsDir(at) && mkdir(at.c_str(), 0755) != 0) return false;
    }
    if (i < path.size()) at += path[i];
  }
  return true;
}

// The folder of the running program's real file.
std::string ProgramFolder(const char* argv0) {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n))
                           : std::string(argv0 ? argv0 : "");
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The per-user library: $XDG_DATA_HOME/ferrovane, by default ~/.local/share/ferrovane.
std::string UserLibrary() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/ferrovane";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : ".") + "/.local/share/ferrovane";
}

// A name that is safe as a folder name: letters, digits, blanks and "-_.()+,'&" kept, every
// other byte a '_', no leading dot, at most 64 bytes.
std::string SafeName(const std::string& raw) {
  std::string out;
  for (unsigned char c : raw) {
    if (out.size() >= 64) break;
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::strchr(" -_.()+,'&", c);
    out += keep && c ? static_cast<char>(c) : '_';
  }
  while (!out.empty() && (out[0] == '.' || out[0] == ' ')) out.erase(0, 1);
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  return out.empty() ? std::string("Imported plan") : out;
}

std::string DefaultName(const char* planPath) {
  if (gXtcPlan.title1[0]) {
    std::string t = gXtcPlan.title1;
    bool blank = true;
    for (char c : t) blank = blank && (c == ' ' || c == '\t');
    if (!blank) return SafeName(t);
  }
  std::string p = planPath;
  const size_t slash = p.rfind('/');
  if (slash != std::string::npos) p = p.substr(slash + 1);
  const size_t dot = p.rfind('.');
  if (dot != std::string::npos && dot > 0) p = p.substr(0, dot);
  return SafeName(p);
}

int Usage(const char* argv0) {
  std::fprintf(stderr,
               "Usage: %s PLAN.xtc [--name NAME] [--library DIR] [--all-layers] [--force]\n",
               argv0);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* planPath = nullptr;
  std::string name, library;
  ImpOptions options = {0};
  bool force = false;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--name" && i + 1 < argc) {
      name = argv[++i];
    } else if (a == "--library" && i + 1 < argc) {
      library = argv[++i];
    } else if (a == "--all-layers") {
      options.allLayers = 1;
    } else if (a == "--force") {
      force = true;
    } else if (!a.empty() && a[0] != '-' && !planPath) {
      planPath = argv[i];
    } else {
      return Usage(argv[0]);
    }
  }
  if (!planPath) return Usage(argv[0]);

  if (!XtcImportRead(planPath, &options)) return 1;

  // Where the layout goes.
  if (library.empty()) {
    library = ProgramFolder(argv[0]) + "/Ferrovane-Library";
    if (!IsDir(library) || access(library.c_str(), W_OK) != 0) library = UserLibrary();
  }
  while (library.size() > 1 && library.back() == '/') library.pop_back();
  name = name.empty() ? DefaultName(planPath) : SafeName(name);
  const std::string layouts = library + "/Layouts";
  const std::string dest = layouts + "/" + name + ".layout";
  if (IsDir(dest) && !force) {
    std::printf("ERROR: %s already exists; use --force to replace it\n", dest.c_str());
    return 1;
  }
  if (!MakeDirs(layouts)) {
    std::printf("ERROR: could not create '%s'\n", layouts.c_str());
    return 1;
  }
  std::string tmpl = layouts + "/.import-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    std::printf("ERROR: could not create a folder in '%s'\n", layouts.c_str());
    return 1;
  }
  const std::string tmp = std::string(buf.data()) + "/";
  auto fail = [&]() {
    RemoveTree(tmp.substr(0, tmp.size() - 1));
    return 1;
  };
  if (!XtcWriteLayout(tmp.c_str(), nullptr, 0)) return fail();

  // Read back: switch settings and the default train's place; written again.
  FILE* readBack = std::tmpfile();
  ImpFinish done;
  if (!XtcImportFinish(tmp.c_str(), readBack, &done)) {
    if (readBack) std::fclose(readBack);
    return fail();
  }
  std::string messages;
  if (readBack) {
    std::rewind(readBack);
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), readBack)) > 0) messages.append(chunk, n);
    std::fclose(readBack);
  }

  // Into place.
  if (IsDir(dest)) {
    const std::string old = tmp.substr(0, tmp.size() - 1) + "-old";
    if (rename(dest.c_str(), old.c_str()) != 0) {
      std::printf("ERROR: could not replace '%s'\n", dest.c_str());
      return fail();
    }
    RemoveTree(old);
  }
  if (rename(tmp.substr(0, tmp.size() - 1).c_str(), dest.c_str()) != 0) {
    std::printf("ERROR: could not rename the layout into '%s'\n", dest.c_str());
    return fail();
  }

  // The report.
  const ImpReport& r = gImpReport;
  std::printf("Imported %s (format %d, scale %s, %.2f units per inch)\n", planPath,
              gXtcPlan.version, gXtcPlan.scale, r.unitsPerInch);
  int byType[XTC_OBJECT_TYPE_CNT] = {0};
  for (int o = 0; o < gXtcObjectCnt; o++) byType[gXtcObjectList[o].type]++;
  std::printf("Objects read:");
  for (int t = 0; t < XTC_OBJECT_TYPE_CNT; t++) {
    if (byType[t]) std::printf(" %s %d", XtcObjectTypeName(t), byType[t]);
  }
  if (gXtcCarCnt) std::printf(" CAR %d", gXtcCarCnt);
  for (int s = 0; s < gXtcSkippedCnt; s++) {
    std::printf(" %s %d (skipped)", gXtcSkippedList[s].keyword, gXtcSkippedList[s].count);
  }
  std::printf("\n");
  std::printf("Written: %d pieces in %d tracks and %d junctions; table %.0f x %.0f\n",
              r.piecesWritten, r.tracksWritten, r.junctionsWritten, r.width, r.height);
  std::printf("Joined pairs: %d; near misses joined: %d; free ends: %d (%d shortened apart)\n",
              r.joinedPairs, r.nearMisses, r.freeEnds, r.shortened);
  std::printf("Switches:");
  int kinds = 0;
  for (int k = 0; k < IMP_KIND_CNT; k++) {
    if (r.switchKinds[k]) std::printf(" %s %d", ImpSwitchKindName(k), r.switchKinds[k]), kinds++;
  }
  if (kinds == 0) std::printf(" none");
  std::printf("; set as saved: %d, left as drawn: %d\n", done.switchesSet, done.switchesLeft);
  std::printf("Heights: %d defined, %.2f to %.2f in (lowest track at 0)\n", r.definedHeights,
              r.heightMin, r.heightMax);
  for (int t = 0; t < gImpTrainCnt; t++) {
    const ImpTrain* tr = &gImpTrainList[t];
    std::printf("Train %d on track %d:", t + 1, tr->trackID);
    for (int c = 0; c < tr->carCnt; c++) std::printf(" %s", tr->cars[c]);
    std::printf("\n");
  }
  for (int i = 0; i < gImpNoteCnt; i++) std::printf("  %s\n", gImpNoteList[i]);
  size_t start = 0;
  while (start < messages.size()) {
    size_t end = messages.find('\n', start);
    if (end == std::string::npos) end = messages.size();
    const std::string line = messages.substr(start, end - start);
    if (!line.empty()) std::printf("  layout: %s\n", line.c_str());
    start = end + 1;
  }
  std::printf("Layout: %s/\n", dest.c_str());
  return 0;
}
