// What a plan's structure stands for, from its title: real titles of planner libraries and
// plans (manufacturer, description and part number, TAB-separated), English and German.
#include <gtest/gtest.h>

#include "XtcConvert.h"

namespace {

// A row pairs one title with the IMP_STRUCT_ value expected for it. Any of the three TAB-separated
// fields may be blank, and the last row has no TAB at all.
struct TitleCase {
  const char* title;
  int kind;
};

// The rows fix how words are weighed. Case does not matter (GARAGE). The end of a German compound
// counts, so Inselbahnsteig is a platform and Lichtsignal a signal, yet the "car" in Carpenter's
// must not make a vehicle. A signal is not scenery, but Signal Tower is a building, and Coal Yard,
// Shed is a shed.
TEST(XtcStructureKind, TitlesTellWhatTheStructureIs) {
  const TitleCase cases[] = {
      {"Walthers\tUnion Station (Cornerstone Series)\t3257", IMP_STRUCT_BUILDING},
      {"Walthers\tNothern Light Powerhouse\t933-3214", IMP_STRUCT_BUILDING},
      {"Walthers Cornerstone Structures\tOffice/Scalehouse\t933-3246C", IMP_STRUCT_BUILDING},
      {"Walthers Cornerstone Structures\tOil Tanks\t933-3246B", IMP_STRUCT_BUILDING},
      {"TI Const.\tDbl Trk Loco Shop\t2-2017", IMP_STRUCT_BUILDING},
      {"Smalltown\tMadelene's Deli\t699-6004", IMP_STRUCT_BUILDING},
      {"Pikestuff\tSmall Yard Office\t541-5", IMP_STRUCT_BUILDING},
      {"Faller\tBahnhof Neustadt\t110112", IMP_STRUCT_BUILDING},
      {"Vollmer\tStellwerk\t45736", IMP_STRUCT_BUILDING},
      {"Kibri\tSignal Tower\t", IMP_STRUCT_BUILDING},
      {"Walthers\tO.L. King Coal Yard, Shed\t933-3015a", IMP_STRUCT_SHED},
      {"Faller\tLokschuppen\t120168", IMP_STRUCT_SHED},
      {"\tDouble GARAGE\t", IMP_STRUCT_SHED},
      {"Walther's\tIcing Platform\t933-3245B", IMP_STRUCT_PLATFORM},
      {"Faller\tInselbahnsteig\t120201", IMP_STRUCT_PLATFORM},
      {"\t2\" Shade Tree\t", IMP_STRUCT_TREE},
      {"Busch\tLaubbaum, 12 cm\t6700", IMP_STRUCT_TREE},
      {"\tFir\t", IMP_STRUCT_TREE},
      {"TI Const.\t2 Ln G Bridge 1.25\" centers\tG0125x5", IMP_STRUCT_BRIDGE},
      {"Faller\tStahlbrücke\t120535", IMP_STRUCT_BRIDGE},
      {"\tStone Abutment\t", IMP_STRUCT_BRIDGE},
      {"\tRetaining Wall, 6 in\t", IMP_STRUCT_BRIDGE},
      {"Athearn\t40' Boxcar\t", IMP_STRUCT_VEHICLE},
      {"\tSemi Trailer\t", IMP_STRUCT_VEHICLE},
      {"Herpa\tLKW mit Anhänger\t", IMP_STRUCT_VEHICLE},
      {"\tCovered Hopper\t", IMP_STRUCT_VEHICLE},
      {" Maerklin \t LHauptsig Hp0 Hp1 \t7188", IMP_STRUCT_NOT_SCENERY},
      {"Viessmann\tLichtsignal\t4011", IMP_STRUCT_NOT_SCENERY},
      {"\tLED red\t", IMP_STRUCT_NOT_SCENERY},
      {"\tPush Button\t", IMP_STRUCT_NOT_SCENERY},
      {"Circuitron\tTortoise Switch Machine\t800-6000", IMP_STRUCT_NOT_SCENERY},
      {"\tBenchwork leg 2x2\t", IMP_STRUCT_NOT_SCENERY},
      {"\tArrow\t", IMP_STRUCT_NOT_SCENERY},
      {"\tControl Panel Symbol\t", IMP_STRUCT_NOT_SCENERY},
      // No word it knows: a building. Words inside other words do not count.
      {"TI Const.\tDuct Fan, 6 blade\t6b-0.75", IMP_STRUCT_BUILDING},
      {"Smalltown\tTina's Tart Shop\t699-6000", IMP_STRUCT_BUILDING},
      {"\tCarpenter's Yard\t", IMP_STRUCT_BUILDING},
      {"", IMP_STRUCT_BUILDING},
  };
  for (const TitleCase& c : cases) {
    // Names are compared instead of numbers so that a failure prints readable kinds. This works as
    // long as ImpStructureKindName() gives each kind its own text: two kinds sharing a name would
    // pass for each other here.
    EXPECT_STREQ(ImpStructureKindName(XtcStructureKindOf(c.title)), ImpStructureKindName(c.kind))
        << c.title;
  }
  // A null title is valid input and gives the same default as the empty title. It is compared by
  // number, without the detour over names.
  EXPECT_EQ(XtcStructureKindOf(nullptr), IMP_STRUCT_BUILDING);
}

}  // namespace
