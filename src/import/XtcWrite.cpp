// XtcConvert, writing: the converted plan as a layout folder: Layout.slif (a flat terrain
// under the table, one Track per kept object and one Junction per turnout, flex inside a
// junction as its chords), the models (XtcSceneryRun) and Config/TrackMngr.xml,
// SceneryMngr.xml and TrainCarMngr.xml. Paths are at most 1024 bytes. Keeps no table; sets the
// report's written counts. Called by ferrovane-import (XtcImport.cpp), its fuzz target, the
// tests and the import benchmark after XtcConvertPlan.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "XtcConvert.h"
#include "XtcInternal.h"
#include "XtcReader.h"

// The Junction type word of Layout.slif for a switch kind.
static const char* TurnoutTypeWord(int kind) {
  // Plain, curved and wye switches share one type word, so the layout does not tell them apart. A
  // kind without a case is still written, as TurnoutTypeOther.
  switch (kind) {
    case IMP_KIND_PLAIN:
    case IMP_KIND_CURVED:
    case IMP_KIND_WYE: return "TurnoutTypePlain";
    case IMP_KIND_THREE_WAY: return "TurnoutTypeTriple";
    case IMP_KIND_DOUBLE_SLIP: return "TurnoutTypeDoubleSlip";
    case IMP_KIND_CROSSING: return "TurnoutTypeCrossing";
    case IMP_KIND_SINGLE_SLIP: return "TurnoutTypeSingleSlip";
    case IMP_KIND_CROSSOVER: return "TurnoutTypeCrossover";
    case IMP_KIND_SCISSORS: return "TurnoutTypeScissors";
    default: return "TurnoutTypeOther";
  }
}

// Writes only child elements, so it must run between the piece's opening and closing tags. The
// positions are written as stored, so the pieces must already be in layout units.
static int WriteEnds(FILE* f, const ImpPiece* p, int connects) {
  std::fprintf(f,
               "<StartPosX>%.4f</StartPosX><StartPosY>%.4f</StartPosY><StartPosZ>%.4f</StartPosZ>"
               "<EndPosX>%.4f</EndPosX><EndPosY>%.4f</EndPosY><EndPosZ>%.4f</EndPosZ>",
               p->p[0][0], p->p[0][1], p->z[0], p->p[1][0], p->p[1][1], p->z[1]);
  // Both values are the constant 0; the neighbours of the piece are not looked up here.
  if (connects)
    std::fprintf(f, "<StartConnectsTo>0</StartConnectsTo><EndConnectsTo>0</EndConnectsTo>");
  return 1;
}

// Always returns 1: a failed write sets the stream's error flag, which CloseChecked reads once at
// the end.
static int WritePiece(FILE* f, const ImpPiece* p) {
  const int connects = 1;
  switch (p->kind) {
    case IMP_STRAIGHT:
      std::fprintf(f, "<StraightTrack>");
      WriteEnds(f, p, connects);
      std::fprintf(f, "</StraightTrack>\n");
      return 1;
    case IMP_CURVE:
      std::fprintf(f, "<CurvedTrack>");
      WriteEnds(f, p, connects);
      // The start angle and the sweep are in degrees and were left alone when the piece was
      // scaled, because an even scale keeps angles. The start angle is a bearing: a point of the
      // arc lies at cx + r sin, cy + r cos. The centre's height is a fixed 0.0, and the real
      // heights stand in the two ends.
      std::fprintf(f,
                   "<StartAngle>%.6f</StartAngle><ArcAngle>%.6f</ArcAngle><Radius>%.4f</Radius>"
                   "<CurveCenter>%.4f,%.4f,0.0</CurveCenter></CurvedTrack>\n",
                   p->a0, p->sweep, p->r, p->cx, p->cy);
      return 1;
    // Every kind other than straight and curve lands here and is read as flex, so it needs its
    // points in gImpPointList.
    default:
      if (p->junction) {
        // A junction holds straight and curved components only: flex as its chords.
        const double(*q)[3] = &gImpPointList[p->firstPoint];
        const int step = 6;
        // Each chord spans six points and starts where the one before ended, so the chain has no
        // gaps. With 15 points the chords run 0-6, 6-12 and 12-14: the last is cut short to end
        // exactly on the piece's end. Fewer than two points write nothing.
        for (int i = 0; i + 1 < p->pointCnt; i += step) {
          const int j = i + step < p->pointCnt ? i + step : p->pointCnt - 1;
          std::fprintf(f,
                       "<StraightTrack><StartPosX>%.4f</StartPosX><StartPosY>%.4f</StartPosY>"
                       "<StartPosZ>%.4f</StartPosZ><EndPosX>%.4f</EndPosX><EndPosY>%.4f</EndPosY>"
                       "<EndPosZ>%.4f</EndPosZ></StraightTrack>\n",
                       q[i][0], q[i][1], q[i][2], q[j][0], q[j][1], q[j][2]);
        }
        return 1;
      }
      std::fprintf(f, "<FlexTrack>");
      WriteEnds(f, p, connects);
      std::fprintf(f, "<BezierCurvePoints><PointCount>%d</PointCount>", p->pointCnt);
      for (int i = 0; i < p->pointCnt; i++) {
        const double* q = gImpPointList[p->firstPoint + i];
        std::fprintf(f, "<P>%.4f,%.4f,%.4f</P>", q[0], q[1], q[2]);
      }
      std::fprintf(f, "</BezierCurvePoints></FlexTrack>\n");
      return 1;
  }
}

// Joins folder and name without a separator, so folder must end with a slash. snprintf returns the
// length the full path needs, so a result of 1024 already means a cut path: 1023 characters fit
// beside the closing zero. An existing file is emptied. The caller owns the stream and hands it to
// CloseChecked.
static FILE* OpenIn(const char* folder, const char* name) {
  char path[1024];
  if (std::snprintf(path, sizeof(path), "%s%s", folder, name) >= static_cast<int>(sizeof(path))) {
    std::printf("ERROR: path too long: %s%s\n", folder, name);
    return nullptr;
  }
  FILE* f = std::fopen(path, "w");
  if (!f) std::printf("ERROR: could not write '%s'\n", path);
  return f;
}

static int CloseChecked(FILE* f, const char* what) {
  // The error flag must be read before fclose, which ends the stream. fclose can fail by itself
  // when it flushes the last buffered bytes, so both results count.
  const int bad = std::ferror(f);
  if (std::fclose(f) != 0 || bad) {
    std::printf("ERROR: could not finish writing %s\n", what);
    return 0;
  }
  return 1;
}

static int WriteSlif(const char* folder) {
  FILE* f = OpenIn(folder, "Layout.slif");
  if (!f) return 0;
  int tracks = 0;
  // Counts the objects that have a track ID, since the header comes before the loop that counts
  // what is written.
  for (int o = 0; o < gXtcObjectCnt; o++) tracks += gImpObjectTrackID[o] > 0;
  std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimpleLayoutInterchangeFormat>\n");
  std::fprintf(f, "<FileVersion>1</FileVersion>\n<TrackCount>%d</TrackCount>\n", tracks);
  std::fprintf(f, "<Dimension><Width>%.1f</Width><Height>%.1f</Height></Dimension>\n",
               gImpReport.width, gImpReport.height);
  // A flat terrain under the whole table, a little below the lowest track.
  const double big = gImpReport.width > gImpReport.height ? gImpReport.width : gImpReport.height;
  // Aims at no more than about 60 cells along the longer side, rounded up to a multiple of 10 and
  // at least 20. A table of 2500 by 1300 gives 41.7, so a grid of 50.
  double grid = std::ceil(big / 60.0 / 10.0) * 10.0;
  if (grid < 20.0) grid = 20.0;
  // One more point than cells, so the last column and row reach or pass the table's edge: 2500 by
  // 1300 at grid 50 gives 51 columns and 27 rows.
  const int cols = static_cast<int>(std::ceil(gImpReport.width / grid)) + 1;
  const int rows = static_cast<int>(std::ceil(gImpReport.height / grid)) + 1;
  std::fprintf(
      f, "<Terrain><GridSize>%.1f</GridSize><RowCount>%d</RowCount><ColumnCount>%d</ColumnCount>\n",
      grid, rows, cols);
  for (int r = 0; r < rows; r++) {
    std::fprintf(f, "<Row>");
    for (int c = 0; c < cols; c++) std::fprintf(f, "<P>%.1f,%.1f,0</P>", c * grid, r * grid);
    std::fprintf(f, "</Row>\n");
  }
  std::fprintf(f, "</Terrain>\n");
  // Set back here so that a second write of the same plan does not add to the first one's counts.
  gImpReport.piecesWritten = gImpReport.junctionsWritten = gImpReport.tracksWritten = 0;
  int p = 0;
  while (p < gImpPieceCnt) {
    // Neighbouring pieces with the same track ID form one element. The pieces of a track must
    // therefore stand together in gImpPieceList; a split run would write the same ID twice. Piece
    // p matches itself, so q always moves on and the loop ends.
    int q = p;
    while (q < gImpPieceCnt && gImpPieceList[q].trackID == gImpPieceList[p].trackID) q++;
    // A run whose pieces are all dropped writes no element at all.
    int live = 0;
    for (int i = p; i < q; i++) live += !gImpPieceList[i].dropped;
    if (live > 0) {
      // May itself be a dropped piece: only its track ID, junction flag and object are used, for
      // the whole run.
      const ImpPiece* first = &gImpPieceList[p];
      if (first->junction) {
        const int kind = XtcTurnoutKind(first->object);
        std::fprintf(f, "<Junction><Type>%s</Type><ID>%d</ID><ComponentCount>%d</ComponentCount>\n",
                     TurnoutTypeWord(kind), first->trackID, live);
        gImpReport.junctionsWritten++;
      } else {
        std::fprintf(f, "<Track><ID>%d</ID>\n", first->trackID);
        gImpReport.tracksWritten++;
      }
      for (int i = p; i < q; i++) {
        if (gImpPieceList[i].dropped) continue;
        WritePiece(f, &gImpPieceList[i]);
        gImpReport.piecesWritten++;
      }
      std::fprintf(f, first->junction ? "</Junction>\n" : "</Track>\n");
    }
    p = q;
  }
  std::fprintf(f, "</SimpleLayoutInterchangeFormat>\n");
  return CloseChecked(f, "Layout.slif");
}

int XtcWriteLayout(const char* folder, const char* const* toggles, int toggleCnt) {
  // Config/ and the model folders a layout has (no models yet).
  static const char* const kFolders[] = {"Config", "Models", "Models/Set-1", "Models/Dynamic-x1",
                                         "Models/Dynamic-x2"};
  // mkdir makes one level at a time, so a parent such as Models must be listed before its
  // subfolders.
  for (const char* sub : kFolders) {
    char path[1024];
    if (std::snprintf(path, sizeof(path), "%s%s", folder, sub) >= static_cast<int>(sizeof(path))) {
      std::printf("ERROR: path too long: %s\n", folder);
      return 0;
    }
    // The result is not read, since a folder that already exists also makes mkdir fail. If Config
    // is really absent, opening its first file fails below.
    mkdir(path, 0755);
  }
  // The first step that fails ends the export with 0; files finished before it stay on disk.
  if (!WriteSlif(folder)) return 0;
  if (!XtcSceneryRun(folder)) return 0;

  FILE* f = OpenIn(folder, "Config/TrackMngr.xml");
  if (!f) return 0;
  std::fprintf(
      f,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrackConfig>\n  <TrackShape>Detailed</TrackShape>\n");
  // Without labels the whole ToggleSwitch element is left out, so toggles may be null.
  if (toggles && toggleCnt > 0) {
    std::fprintf(f, "  <ToggleSwitch>");
    for (int i = 0; i < toggleCnt; i++) std::fprintf(f, "<Label>%s</Label>", toggles[i]);
    std::fprintf(f, "</ToggleSwitch>\n");
  }
  std::fprintf(f, "</TrackConfig>\n");
  if (!CloseChecked(f, "Config/TrackMngr.xml")) return 0;

  f = OpenIn(folder, "Config/SceneryMngr.xml");
  if (!f) return 0;
  std::fprintf(
      f,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SceneryConfig>\n"
      "  <Ground><Color>0.45,0.58,0.32,1.00</Color><TexPath>Textures/Ground/Texture1.raw</TexPath></Ground>\n"
      "  <DispMode>SceneryTable</DispMode>\n</SceneryConfig>\n");
  if (!CloseChecked(f, "Config/SceneryMngr.xml")) return 0;

  f = OpenIn(folder, "Config/TrainCarMngr.xml");
  if (!f) return 0;
  std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrainCarConfig>\n<TrainList>\n");
  // Trains are written active but at speed 0, so they start at rest. With no trains the list is
  // still written, empty.
  for (int t = 0; t < gImpTrainCnt; t++) {
    const ImpTrain* tr = &gImpTrainList[t];
    std::fprintf(
        f,
        "  <Train><TrackID>%d</TrackID><Active>1</Active><Speed>0</Speed><ExhaustType>%s</ExhaustType>\n"
        "    <CarList>",
        tr->trackID, tr->steam ? "Steam" : "Diesel");
    for (int c = 0; c < tr->carCnt; c++) std::fprintf(f, "<Car>%s</Car>", tr->cars[c]);
    std::fprintf(f, "</CarList></Train>\n");
  }
  std::fprintf(f, "</TrainList>\n</TrainCarConfig>\n");
  return CloseChecked(f, "Config/TrainCarMngr.xml");
}
