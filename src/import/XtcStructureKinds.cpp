// XtcConvert, structure kinds: what a plan's structure stands for, judged from the words of
// its title (English and German, any case): the table of words in order of precedence, whole
// words or stems of compounds, and the names of the kinds. Keeps no state. Called by
// XtcClassifyStructures (XtcScenery.cpp), the report and the tests.
#include <cstring>

#include "XtcConvert.h"

const char* ImpStructureKindName(int kind) {
  static const char* const kNames[IMP_STRUCT_KIND_CNT] = {"building",   "shed",   "platform",
                                                          "tree",       "bridge", "vehicle",
                                                          "not scenery"};
  return kind >= 0 && kind < IMP_STRUCT_KIND_CNT ? kNames[kind] : "?";
}

// A word of a title and the kind it tells. Whole words match whole words of the title; a stem
// (German compounds: "Lichtsignal", "Laubbaum", "Inselbahnsteig") matches inside a word.
struct StructureWord {
  const char* word;
  int kind;
  int stem;
};

// In order of precedence: the first kind whose word the title holds is its kind.
static const StructureWord kStructureWords[] = {
    // Buildings named after a signal.
    {"signal tower", IMP_STRUCT_BUILDING, 0},
    {"signal box", IMP_STRUCT_BUILDING, 0},
    {"stellwerk", IMP_STRUCT_BUILDING, 1},
    // Not scenery: signals, lights, control panels, switch machines, benchwork, symbols.
    {"signal", IMP_STRUCT_NOT_SCENERY, 1},
    {"hauptsig", IMP_STRUCT_NOT_SCENERY, 1},
    {"vorsig", IMP_STRUCT_NOT_SCENERY, 1},
    {"led", IMP_STRUCT_NOT_SCENERY, 0},
    {"leds", IMP_STRUCT_NOT_SCENERY, 0},
    {"button", IMP_STRUCT_NOT_SCENERY, 0},
    {"pushbutton", IMP_STRUCT_NOT_SCENERY, 0},
    {"taster", IMP_STRUCT_NOT_SCENERY, 0},
    {"switch machine", IMP_STRUCT_NOT_SCENERY, 0},
    {"switchmachine", IMP_STRUCT_NOT_SCENERY, 0},
    {"tortoise", IMP_STRUCT_NOT_SCENERY, 0},
    {"antrieb", IMP_STRUCT_NOT_SCENERY, 1},
    {"benchwork", IMP_STRUCT_NOT_SCENERY, 0},
    {"leg", IMP_STRUCT_NOT_SCENERY, 0},
    {"legs", IMP_STRUCT_NOT_SCENERY, 0},
    {"arrow", IMP_STRUCT_NOT_SCENERY, 0},
    {"pfeil", IMP_STRUCT_NOT_SCENERY, 1},
    {"lamp", IMP_STRUCT_NOT_SCENERY, 0},
    {"lampe", IMP_STRUCT_NOT_SCENERY, 1},
    {"leuchte", IMP_STRUCT_NOT_SCENERY, 1},
    {"panel", IMP_STRUCT_NOT_SCENERY, 0},
    {"stellpult", IMP_STRUCT_NOT_SCENERY, 1},
    {"symbol", IMP_STRUCT_NOT_SCENERY, 1},
    {"toggle", IMP_STRUCT_NOT_SCENERY, 0},
    {"detector", IMP_STRUCT_NOT_SCENERY, 0},
    {"sensor", IMP_STRUCT_NOT_SCENERY, 0},
    {"melder", IMP_STRUCT_NOT_SCENERY, 1},
    // Bridges and what carries track.
    {"bridge", IMP_STRUCT_BRIDGE, 0},
    {"trestle", IMP_STRUCT_BRIDGE, 0},
    {"viaduct", IMP_STRUCT_BRIDGE, 0},
    {"abutment", IMP_STRUCT_BRIDGE, 0},
    {"retaining wall", IMP_STRUCT_BRIDGE, 0},
    {"girder", IMP_STRUCT_BRIDGE, 0},
    {"truss", IMP_STRUCT_BRIDGE, 0},
    {"culvert", IMP_STRUCT_BRIDGE, 0},
    {"brücke", IMP_STRUCT_BRIDGE, 1},
    {"bruecke", IMP_STRUCT_BRIDGE, 1},
    {"widerlager", IMP_STRUCT_BRIDGE, 1},
    {"stützmauer", IMP_STRUCT_BRIDGE, 1},
    {"viadukt", IMP_STRUCT_BRIDGE, 1},
    {"pont", IMP_STRUCT_BRIDGE, 0},
    // Platforms.
    {"platform", IMP_STRUCT_PLATFORM, 0},
    {"bahnsteig", IMP_STRUCT_PLATFORM, 1},
    {"quai", IMP_STRUCT_PLATFORM, 0},
    {"loading dock", IMP_STRUCT_PLATFORM, 0},
    {"ramp", IMP_STRUCT_PLATFORM, 0},
    {"rampe", IMP_STRUCT_PLATFORM, 1},
    // Trees.
    {"tree", IMP_STRUCT_TREE, 0},
    {"trees", IMP_STRUCT_TREE, 0},
    {"fir", IMP_STRUCT_TREE, 0},
    {"pine", IMP_STRUCT_TREE, 0},
    {"spruce", IMP_STRUCT_TREE, 0},
    {"oak", IMP_STRUCT_TREE, 0},
    {"bush", IMP_STRUCT_TREE, 0},
    {"shrub", IMP_STRUCT_TREE, 0},
    {"baum", IMP_STRUCT_TREE, 1},
    {"bäume", IMP_STRUCT_TREE, 1},
    {"tanne", IMP_STRUCT_TREE, 1},
    {"arbre", IMP_STRUCT_TREE, 1},
    // Sheds and garages.
    {"shed", IMP_STRUCT_SHED, 0},
    {"garage", IMP_STRUCT_SHED, 1},
    {"lean-to", IMP_STRUCT_SHED, 0},
    {"schuppen", IMP_STRUCT_SHED, 1},
    {"hut", IMP_STRUCT_SHED, 0},
    {"shack", IMP_STRUCT_SHED, 0},
    // Buildings whose name holds a vehicle's word ("Loco Shop", "Car Barn").
    {"shop", IMP_STRUCT_BUILDING, 0},
    {"house", IMP_STRUCT_BUILDING, 1},
    {"station", IMP_STRUCT_BUILDING, 0},
    {"depot", IMP_STRUCT_BUILDING, 0},
    {"barn", IMP_STRUCT_BUILDING, 0},
    {"terminal", IMP_STRUCT_BUILDING, 0},
    {"factory", IMP_STRUCT_BUILDING, 0},
    {"tower", IMP_STRUCT_BUILDING, 0},
    {"office", IMP_STRUCT_BUILDING, 0},
    {"haus", IMP_STRUCT_BUILDING, 1},
    {"bahnhof", IMP_STRUCT_BUILDING, 1},
    {"halle", IMP_STRUCT_BUILDING, 1},
    {"store", IMP_STRUCT_BUILDING, 0},
    {"market", IMP_STRUCT_BUILDING, 0},
    {"plant", IMP_STRUCT_BUILDING, 0},
    {"mill", IMP_STRUCT_BUILDING, 0},
    {"church", IMP_STRUCT_BUILDING, 0},
    {"school", IMP_STRUCT_BUILDING, 0},
    {"hotel", IMP_STRUCT_BUILDING, 0},
    // Vehicles and rolling stock drawn as structures.
    {"car", IMP_STRUCT_VEHICLE, 0},
    {"cars", IMP_STRUCT_VEHICLE, 0},
    {"truck", IMP_STRUCT_VEHICLE, 0},
    {"trailer", IMP_STRUCT_VEHICLE, 0},
    {"hopper", IMP_STRUCT_VEHICLE, 0},
    {"boxcar", IMP_STRUCT_VEHICLE, 0},
    {"gondola", IMP_STRUCT_VEHICLE, 0},
    {"tank car", IMP_STRUCT_VEHICLE, 0},
    {"caboose", IMP_STRUCT_VEHICLE, 0},
    {"loco", IMP_STRUCT_VEHICLE, 0},
    {"locomotive", IMP_STRUCT_VEHICLE, 0},
    {"bus", IMP_STRUCT_VEHICLE, 0},
    {"auto", IMP_STRUCT_VEHICLE, 0},
    {"lkw", IMP_STRUCT_VEHICLE, 0},
    {"wagen", IMP_STRUCT_VEHICLE, 1},
    {"anhänger", IMP_STRUCT_VEHICLE, 1},
};

// Lower case of ASCII letters; other bytes (UTF-8 umlauts included) are kept.
static char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

static int IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (static_cast<unsigned char>(c) >= 0x80);
}

int XtcStructureKindOf(const char* title) {
  if (!title) return IMP_STRUCT_BUILDING;
  char text[512];
  size_t n = 0;
  for (; title[n] && n + 1 < sizeof(text); n++) text[n] = LowerAscii(title[n]);
  text[n] = '\0';
  for (const StructureWord& w : kStructureWords) {
    const size_t len = std::strlen(w.word);
    for (const char* at = std::strstr(text, w.word); at; at = std::strstr(at + 1, w.word)) {
      if (w.stem) return w.kind;
      const int before = at > text && IsWordByte(at[-1]);
      const int after = IsWordByte(at[len]);
      if (!before && !after) return w.kind;
    }
  }
  return IMP_STRUCT_BUILDING;
}
