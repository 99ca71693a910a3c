// DesignerDoc: the designer's open design and its files: new, open, save, export, the watch
// on the file for changes made elsewhere, the question before unsaved edits are dropped, and
// the model rebuilt into the simulator's model table through its own PolygonGeometry reader.
// Every main action prints one line to standard output ("Saved PATH", "Reloaded PATH",
// "ERROR: ..."). Called by DesignerWindow (start, frame, poll) and DesignerPanels (menus).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "DesignerState.h"
#include "FileFeeder.h"
#include "ModelMngr.h"
#include "OSFileMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

namespace fs = std::filesystem;

// The design's own name wins, then the file's name without folder and ending: an unnamed design at
// /home/u/Tank.design gives "Tank". The rebuild and the exports put this name into the model they
// write.
std::string DesignerDocName(const DesignerState* s) {
  if (!s->design.name.empty()) return s->design.name;
  if (!s->path.empty()) return fs::path(s->path).stem().string();
  return "Untitled";
}

int DesignerDocShipped(const char* path) {
  if (!path || !*path) return 0;
  // weakly_canonical resolves links and ".." for the part of a path that exists, so a file about
  // to be created can be tested too. Errors go to ec instead of being thrown.
  std::error_code ec;
  const fs::path lib = fs::weakly_canonical(GetLibPath(), ec);
  const fs::path p = fs::weakly_canonical(path, ec);
  const std::string l = lib.string(), t = p.string();
  // An empty library path would be a prefix of whatever path is asked about and block saving
  // altogether, hence the first test.
  return !l.empty() && t.compare(0, l.size(), l) == 0;
}

std::string DesignerDocUserFolder(const char* sub) {
  const char* user = GetUserLibPath();
  if (!user || !*user) return "";
  return std::string(user) + sub;
}

// Prints an ERROR line once, however many frames it stays.
static void DesignerDocReport(DesignerState* s, const std::string& error) {
  // An empty error passes through here as well: it resets reportedError, so the same fault is
  // printed again if it returns after a good rebuild.
  if (error == s->reportedError) return;
  s->reportedError = error;
  if (!error.empty()) std::printf("%s\n", error.c_str());
}

// Remembers the file's time and size, so its own writes are not taken for changes.
static void DesignerDocStat(DesignerState* s) {
  struct stat st;
  if (s->path.empty() || stat(s->path.c_str(), &st) != 0) {
    // -1 means there is no file to watch; the poll takes a negative time as nothing to read.
    s->fileMtimeNs = -1;
    s->fileSize = -1;
    return;
  }
  s->fileMtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  s->fileSize = static_cast<long long>(st.st_size);
}

void DesignerDocTouch(DesignerState* s) {
  // The rebuild is only asked for here; DesignerDocRebuild does it later, so several edits in a
  // row cost one rebuild.
  s->modelDirty = 1;
  s->outlineFor = -2;
  // Comparing the written text instead of setting a flag lets undo bring the design back to "not
  // dirty" once it equals what was saved.
  s->dirty = DesignWriteText(s->design) != s->savedText;
}

// A design read or made becomes the open one.
static void DesignerDocTake(DesignerState* s, Design* design, const char* path) {
  s->design = std::move(*design);
  s->path = path ? path : "";
  // The text is written from the design, not taken from the file, so a file laid out differently
  // by hand does not count as edited right after opening.
  s->savedText = DesignWriteText(s->design);
  s->dirty = 0;
  // The selection is an index into the old tree and the undo steps hold old designs, so neither
  // may outlive the swap.
  s->selected = -1;
  s->undo.clear();
  s->redo.clear();
  // An armed snapshot of the previous design would otherwise be pushed as an undo step by the next
  // commit.
  DesignerUndoRelease(s);
  s->overrides.clear();
  s->readError.clear();
  s->modelDirty = 1;
  s->outlineFor = -2;
  s->diskChanged = 0;
  // Needs s->path, set above.
  DesignerDocStat(s);
}

void DesignerDocNew(DesignerState* s, const char* path) {
  Design d;
  // The path may name a file that does not exist yet. Nothing is written here; the design just
  // takes its name from it and a later save goes there.
  if (path && *path) d.name = fs::path(path).stem().string();
  DesignerDocTake(s, &d, path);
  // Blocks export until the new design has been built.
  s->haveModel = 0;
  s->frameWanted = 1;
  std::printf("New design %s\n", path && *path ? path : "");
}

int DesignerDocOpen(DesignerState* s, const char* path) {
  // Read into a local design, so a file that fails to read leaves the open design, its path and
  // its undo steps untouched.
  Design d;
  std::string error;
  if (!DesignRead(path, &d, &error)) {
    s->message = error;
    DesignerDocReport(s, error);
    return 0;
  }
  DesignerDocTake(s, &d, path);
  s->frameWanted = 1;
  s->message.clear();
  std::printf("Opened %s\n", path);
  return 1;
}

int DesignerDocSave(DesignerState* s, const char* path) {
  const std::string target = path && *path ? path : s->path;
  if (target.empty()) {
    // Returning 0 here is not a fault: the design has no file yet, so the dialog is asked for one.
    s->saveAsDialog = 1;
    return 0;
  }
  if (DesignerDocShipped(target.c_str())) {
    s->message = "The shipped library is read-only: save into " +
                 DesignerDocUserFolder("Designs/") + " (File > Save As...)";
    std::printf("Refused %s: the shipped library is read-only\n", target.c_str());
    s->saveAsDialog = 1;
    return 0;
  }
  std::error_code ec;
  const fs::path folder = fs::path(target).parent_path();
  // The result in ec is not looked at; whether the save worked is decided by DesignWrite below.
  if (!folder.empty()) fs::create_directories(folder, ec);
  std::string error;
  if (!DesignWrite(target.c_str(), s->design, &error)) {
    s->message = error;
    std::printf("%s\n", error.c_str());
    return 0;
  }
  // The new path is taken over after the write has succeeded, so a failed Save As leaves the
  // design tied to its former file.
  s->path = target;
  s->savedText = DesignWriteText(s->design);
  s->dirty = 0;
  s->readError.clear();
  s->diskChanged = 0;
  DesignerDocStat(s);
  s->message = "Saved " + target;
  std::printf("Saved %s\n", target.c_str());
  return 1;
}

void DesignerDocPoll(DesignerState* s, double now) {
  // The file is looked at no more than twice a second, however often the window calls this.
  if (now < s->nextPoll || s->path.empty()) return;
  s->nextPoll = now + 0.5;
  // DesignerDocStat overwrites the remembered values, so the old ones are kept for the comparison.
  // A file that vanished gives -1 and is left alone; when it comes back its time differs from -1
  // and it is read again.
  const long long mtime = s->fileMtimeNs, size = s->fileSize;
  DesignerDocStat(s);
  if (s->fileMtimeNs >= 0 && (s->fileMtimeNs != mtime || s->fileSize != size)) {
    // The flag stays set while there are unsaved edits. The new time is already stored by then, so
    // without the flag the change would be forgotten before the edits are undone.
    s->diskChanged = 1;
  }
  if (!s->diskChanged || s->fileMtimeNs < 0) return;
  if (s->dirty) {
    s->message =
        "The file changed on disk: it is read again once these edits are undone "
        "(saving writes yours over it)";
    return;
  }
  // Cleared before reading, so a broken file is tried once per change and not at each poll.
  s->diskChanged = 0;
  Design d;
  std::string error;
  if (!DesignRead(s->path.c_str(), &d, &error)) {
    // The design in memory and the model on screen stay as they were.
    s->readError = error;
    DesignerDocReport(s, error);
    return;
  }
  // DesignerDocTake clears the selection and the overrides, so they are carried across the reload
  // by hand. The undo history is not carried over.
  const int selected = s->selected;
  const std::vector<DesignOverride> overrides = s->overrides;
  const std::string path = s->path;
  DesignerDocTake(s, &d, path.c_str());
  s->overrides = overrides;
  // The selection is kept by index: with node 5 selected and 4 nodes in the new file, it stays at
  // the -1 set by DesignerDocTake.
  if (selected < static_cast<int>(s->design.nodes.size())) s->selected = selected;
  std::printf("Reloaded %s\n", path.c_str());
}

// Whether the model fits the model table at all (the table's own limits, not the budget).
static int DesignerDocFits(const DesignModel& model, std::string* why) {
  const DesignBudget b = DesignModelBudget(model, DESIGN_TARGET_LAYOUT);
  // The comparisons are strict: a model that would fill a table to its last place is refused too.
  if (b.vertices < VERTEX_CAPACITY[DESIGNER_MODEL_TABLE] &&
      b.elements < ELEMENT_CAPACITY[DESIGNER_MODEL_TABLE] &&
      b.polygons < POLYGON_CAPACITY[DESIGNER_MODEL_TABLE] &&
      b.groups < POLYGON_GROUP_CAPACITY[DESIGNER_MODEL_TABLE]) {
    return 1;
  }
  *why = "ERROR: the model (" + std::to_string(b.vertices) + " vertices, " +
         std::to_string(b.polygons) + " polygons) is too large to show";
  return 0;
}

// Reads PolygonGeometry text into a vertex table with the simulator's reader.
static int DesignerDocParse(uint32_t table, const std::string& text, ModelEntry* entries,
                            int* count) {
  // fmemopen takes a writable buffer and reads from it in place, so the copy has to live until
  // fclose.
  std::string buffer = text;
  FILE* f = fmemopen(buffer.data(), buffer.size(), "r");
  if (!f) return 0;
  InitFileFeeder(f);
  InitXMLScanner(0);
  const int ok = ParsePolygonGeometry(table, entries, count, DESIGNER_ENTRY_MAX, 0);
  std::fclose(f);
  // The feeder must not be left pointing at the closed file.
  InitFileFeeder(nullptr);
  return ok;
}

void DesignerDocRebuild(DesignerState* s) {
  if (!s->modelDirty) return;
  // Cleared before the work, so a design that fails to build is not tried again each frame but
  // after the next change.
  s->modelDirty = 0;
  s->outlineFor = -2;
  // Names the file in error messages; an unsaved design gets a made-up one such as
  // "Untitled.design".
  const std::string file = s->path.empty() ? DesignerDocName(s) + ".design" : s->path;
  DesignModel model;
  std::string error;
  if (!DesignModelBuild(s->design, s->overrides, file.c_str(), &model, &error) ||
      !DesignerDocFits(model, &error)) {
    s->error = error;  // the last good model stays on screen
    DesignerDocReport(s, error);
    return;
  }
  const std::string text =
      DesignModelPolygonGeometry(model, DesignerDocName(s).c_str(), 0.0, 0.0, 0.0, 0.0);
  // The table is emptied before the new model is read into it. This comes after the checks above,
  // so a faulty design does not cost the model on screen.
  VertexMngrReset(DESIGNER_MODEL_TABLE);
  s->entryCnt = 0;
  if (!DesignerDocParse(DESIGNER_MODEL_TABLE, text, s->entries, &s->entryCnt)) {
    // The steps below still run, but the error kept in s->error makes DesignerDocExport refuse.
    error = "ERROR: " + file + ": the model reader did not take the model";
  }
  VertexMngrReload(DESIGNER_MODEL_TABLE);
  // The first parts of an empty design are framed.
  if (!s->haveModel || s->model.surfaces.empty()) s->frameWanted |= !model.surfaces.empty();
  // Replaced after the framing test above, which needs the previous model: an empty new design
  // uses up its framing request, and the old empty surfaces bring it back when the first part
  // appears.
  s->model = std::move(model);
  s->haveModel = 1;
  s->budget = DesignModelBudget(s->model, s->target);
  s->error = error;
  DesignerDocReport(s, error);
  if (s->frameWanted) {
    s->frameWanted = 0;
    DesignerViewFrame(s);
  }
}

void DesignerDocLoadCar(DesignerState* s) {
  const std::string folder = std::string(GetLibPath()) + "Trains/";
  std::string path = folder + "MarsTanker.xml";
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    path.clear();
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
      // Directory order is not defined, so the smallest path is picked to get the same car at each
      // start.
      if (e.path().extension() == ".xml" && (path.empty() || e.path().string() < path)) {
        path = e.path().string();
      }
    }
  }
  // Emptied before the file is opened, so a missing car leaves an empty table and a count of 0.
  VertexMngrReset(DESIGNER_CAR_TABLE);
  s->carEntryCnt = 0;
  std::ifstream in(path);
  if (path.empty() || !in) {
    std::printf("No scale figure: no car model under %s\n", folder.c_str());
    return;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DesignerDocParse(DESIGNER_CAR_TABLE, text, s->carEntries, &s->carEntryCnt);
  VertexMngrReload(DESIGNER_CAR_TABLE);
  for (int k = 0; k < 3; k++) {
    // The box starts inside out, so the first vertex sets both its ends.
    s->carMin[k] = 1e30f;
    s->carMax[k] = -1e30f;
  }
  for (int i = 0; i < gVertexCnt[DESIGNER_CAR_TABLE]; i++) {
    const Vertex* v = VertexPtr(DESIGNER_CAR_TABLE, i);
    const float p[3] = {v->pnt.x, v->pnt.y, v->pnt.z};
    for (int k = 0; k < 3; k++) {
      s->carMin[k] = std::min(s->carMin[k], p[k]);
      s->carMax[k] = std::max(s->carMax[k], p[k]);
    }
  }
  // Without vertices the box is still inside out; a count of 0 marks that there is no car.
  if (gVertexCnt[DESIGNER_CAR_TABLE] == 0) s->carEntryCnt = 0;
}

void DesignerDocRequest(DesignerState* s, DesignerPending action, const char* path) {
  s->pending = action;
  s->pendingPath = path ? path : "";
  // With unsaved edits the action just waits in s->pending while the question is asked; it goes
  // ahead when DesignerDocRunPending is called.
  if (s->dirty) {
    s->askSave = 1;
    return;
  }
  DesignerDocRunPending(s);
}

void DesignerDocRunPending(DesignerState* s) {
  const DesignerPending action = s->pending;
  // Cleared first, so one request runs once.
  s->pending = PENDING_NONE;
  switch (action) {
    case PENDING_NEW: DesignerDocNew(s, nullptr); break;
    case PENDING_OPEN: DesignerDocOpen(s, s->pendingPath.c_str()); break;
    case PENDING_QUIT: s->quit = 1; break;
    default: break;
  }
}

int DesignerDocExport(DesignerState* s, const char* path, std::string* message) {
  if (!path || !*path) {
    *message = "Give the file to write";
    return 0;
  }
  // While s->error is set, the model on screen is older than the design, so exporting it would
  // write something the user no longer has open.
  if (!s->error.empty() || !s->haveModel) {
    *message = s->error.empty() ? "There is no model to export" : s->error;
    return 0;
  }
  if (DesignerDocShipped(path)) {
    *message = "The shipped library is read-only";
    return 0;
  }
  // By the name's ending: STL (HO size, millimetres) for a printer, OBJ with its colours for
  // other programs, else the simulator's PolygonGeometry.
  const std::string p = path;
  // The length test keeps size() - 4 from wrapping round on names of under four characters.
  const std::string end = p.size() >= 4 ? p.substr(p.size() - 4) : "";
  if (end == ".stl" || end == ".STL" || end == ".obj" || end == ".OBJ") {
    std::error_code made;
    const fs::path where = fs::path(path).parent_path();
    if (!where.empty()) fs::create_directories(where, made);
    double unitsPerMm = 1.0;
    DesignScaleUnitsPerMm("HO", &unitsPerMm);
    std::string error;
    const std::string name = DesignerDocName(s);
    const int ok = end == ".stl" || end == ".STL"
                       ? DesignModelWriteStl(s->model, name.c_str(), unitsPerMm, path, &error)
                       : DesignModelWriteObj(s->model, name.c_str(), path, &error);
    if (!ok) {
      *message = error;
      std::printf("%s\n", error.c_str());
      return 0;
    }
    // Open edges are mentioned in the message but do not stop the export.
    const size_t open = DesignModelOpenParts(s->model).size();
    *message = std::string("Exported ") + path +
               (open ? " (" + std::to_string(open) + " parts leave edges open)" : "");
    std::printf("%s\n", message->c_str());
    return 1;
  }
  // Reached for PolygonGeometry alone: STL and OBJ have returned above, as the simulator's table
  // limits do not concern them.
  const std::string excess = DesignBudgetExcess(DesignModelBudget(s->model, s->target));
  if (!excess.empty()) {
    *message = excess;
    std::printf("Export refused: %s\n", excess.c_str());
    return 0;
  }
  std::error_code ec;
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);
  std::ofstream out(path, std::ios::binary);
  out << DesignModelPolygonGeometry(s->model, DesignerDocName(s).c_str(), 0.0, 0.0, 0.0, 0.0);
  // Closed before the test, because a full disk may show up only when the buffer is flushed.
  out.close();
  if (!out) {
    *message = std::string("ERROR: could not write ") + path;
    std::printf("%s\n", message->c_str());
    return 0;
  }
  *message = std::string("Exported ") + path;
  std::printf("Exported %s\n", path);
  return 1;
}

double DesignerDocParamValue(const DesignerState* s, int param) {
  // param must be a valid index into the design's parameters; it is not checked. An override comes
  // first, then the last built model's value, then the number at the start of the written text (0
  // if there is none).
  const DesignParam& p = s->design.params[param];
  for (const DesignOverride& o : s->overrides) {
    if (o.name == p.name) return o.value;
  }
  // The model may be older than the design. If a parameter was added or removed since, the counts
  // differ and the same index could mean another parameter.
  if (s->haveModel && param < static_cast<int>(s->model.evaluated.params.size()) &&
      s->model.evaluated.params.size() == s->design.params.size()) {
    return s->model.evaluated.params[param];
  }
  return std::atof(p.value.c_str());
}

void DesignerDocSetOverride(DesignerState* s, const char* name, double value) {
  // Overrides are not part of the design's text, so they ask for a rebuild without making the
  // design dirty or being saved.
  s->modelDirty = 1;
  for (DesignOverride& o : s->overrides) {
    // Changing the entry in place keeps one override per name, which DesignerDocDropOverride
    // relies on when it stops at the first match.
    if (o.name == name) {
      o.value = value;
      return;
    }
  }
  DesignOverride o;
  o.name = name;
  o.value = value;
  s->overrides.push_back(o);
}

void DesignerDocDropOverride(DesignerState* s, const char* name) {
  for (size_t i = 0; i < s->overrides.size(); i++) {
    if (s->overrides[i].name == name) {
      s->overrides.erase(s->overrides.begin() + static_cast<long>(i));
      s->modelDirty = 1;
      return;
    }
  }
}
