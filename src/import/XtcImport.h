// XtcImport: the whole import of an XTrackCAD plan into a layout folder, in two phases so that
// a running program keeps its layout until the plan has been read and written.
// Phase 1 (XtcImportPrepare, or XtcImportRead then XtcWriteLayout) reads and converts the plan
// and writes the layout once; it touches only the reader's and the converter's tables.
// Phase 2 (XtcImportFinish) initialises the simulator's modules again, reads the written layout
// back through their readers, sets each switch as the plan saved it, stands the default train of
// a plan without placed cars where it runs furthest, writes the layout again and reads it back.
// Tables: the labels to throw (gImpToggleList, at most IMP_TOGGLE_MAX) and the points of one
// turnout's saved route (IMP_ROUTE_POINT_MAX); both file-local and refilled by each phase 2.
// Called by ferrovane-import and by the program's "Open XTrackCAD Plan" menu.
#pragma once

#include <cstdio>

#include "TrackMngr.h"
#include "XtcConvert.h"

// A turnout throws at most two times (three paths), and each is a branch of the network.
constexpr int IMP_TOGGLE_MAX = 2 * BRANCH_MAX;
// Points of one turnout's saved route: 21 per track segment of the route.
constexpr int IMP_ROUTE_POINT_MAX = 4096;
// How far (units) a position of the default train is walked before its run counts as endless.
constexpr double IMP_DEFAULT_RUN_MAX = 40000.0;

// What phase 2 found.
struct ImpFinish {
  int32_t switchesSet;   // turnouts set as the plan saved them
  int32_t switchesLeft;  // turnouts left as drawn (the mapping was not certain)
  int32_t readBack;      // 1: the layout as last written was read back without failing
};

// Reads the plan at path (InitXtcReader, XtcReadFile) and converts it (options may be null).
// 1 on success; 0 after "ERROR:" lines.
int XtcImportRead(const char* path, const ImpOptions* options);
// Phase 1: XtcImportRead, then the layout written into folder (which must exist, ending with
// "/"). Touches no module of the simulator. 1 on success; 0 after "ERROR:" lines.
int XtcImportPrepare(const char* path, const ImpOptions* options, const char* folder);
// Phase 2 over the folder phase 1 wrote: every module of the simulator but the model manager is
// initialised again (the layout open before is gone). The messages of the last read-back are
// written to messages (null: dropped); those of the module start-up are dropped. done gets the
// switch counts and whether the last read-back succeeded. 1 on success; 0 after an "ERROR:"
// line that names the plan and the first error, followed by what the readers printed: a
// read-back that fails or prints an error line (either of the two), or a write that fails.
int XtcImportFinish(const char* folder, FILE* messages, ImpFinish* done);
