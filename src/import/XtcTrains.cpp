// XtcConvert, trains: the plan's placed cars are walked along their couplings into chains;
// the longest chains (those with an engine first) become at most IMP_TRAIN_MAX trains of at
// most IMP_TRAIN_CARS_MAX cars, each car given a Ferrovane car type by its kind, title words
// and the nearest named colour; a train stands on the plain piece nearest its rearmost car.
// Fills gImpTrainList. Called by XtcConvertPlan (ImpTrainsFromCars) once the pieces are in
// units and have their track IDs.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "XtcConvert.h"
#include "XtcInternal.h"
#include "XtcReader.h"

static double ColourDist(uint32_t rgb, float r, float g, float b) {
  const double cr = ((rgb >> 16) & 255) / 255.0, cg = ((rgb >> 8) & 255) / 255.0,
               cb = (rgb & 255) / 255.0;
  return (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b);
}

struct NamedColour {
  const char* name;
  float r, g, b;
};

static const char* NearestColour(uint32_t rgb, const NamedColour* list, int n) {
  int best = 0;
  for (int i = 1; i < n; i++) {
    if (ColourDist(rgb, list[i].r, list[i].g, list[i].b) <
        ColourDist(rgb, list[best].r, list[best].g, list[best].b))
      best = i;
  }
  return list[best].name;
}

// The title in lower case with TABs and bytes outside printable ASCII as blanks.
static void TitleWords(const char* title, char* out, size_t size) {
  size_t i = 0;
  for (; title[i] && i + 1 < size; i++) {
    const unsigned char c = static_cast<unsigned char>(title[i]);
    out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a')
                                    : (c >= 32 && c < 127 ? static_cast<char>(c) : ' ');
  }
  out[i] = '\0';
}

static const NamedColour kBoxCars[] = {{"BoxCar1", 0.50f, 0.17f, 0.11f},
                                       {"BoxCar2", 0.36f, 0.24f, 0.16f},
                                       {"BoxCar3", 0.86f, 0.68f, 0.20f},
                                       {"BoxCar4", 0.36f, 0.43f, 0.38f}};

// The Ferrovane car type for a car of the plan; *loco 1 for engines, *steam for steam.
static const char* CarTypeFor(const XtcCar* c, int* loco, int* steam) {
  static const NamedColour kSteam[] = {{"Engine1_Blue", 0.15f, 0.25f, 0.65f},
                                       {"Engine1_Red", 0.65f, 0.13f, 0.10f},
                                       {"Engine1_Yellow", 0.85f, 0.72f, 0.15f}};
  static const NamedColour kDiesel[] = {{"Switcher1", 0.90f, 0.45f, 0.10f},
                                        {"Switcher2", 0.15f, 0.45f, 0.20f}};
  char words[XTC_TITLE_SIZE];
  TitleWords(c->title, words, sizeof(words));
  *loco = 0;
  *steam = 0;
  switch (c->type) {
    case 10201:
      *loco = 1;
      *steam = 1;
      return NearestColour(c->rgb, kSteam, 3);
    case 10101:
    case 10301: *loco = 1; return NearestColour(c->rgb, kDiesel, 2);
    case 30100:
      if (std::strstr(words, "caboose")) return "Caboose1";
      if (std::strstr(words, "box") || std::strstr(words, "reefer") ||
          std::strstr(words, "refrigerator")) {
        return NearestColour(c->rgb, kBoxCars, 4);
      }
      if (std::strstr(words, "lumber")) return "FlatCar1_Timber";
      if (std::strstr(words, "log")) return "FlatCar1_Timber";
      if (std::strstr(words, "stake")) return "FlatCar1_Stakes";
      if (std::strstr(words, "flat")) return "FlatCar1";
      return "FlatCar1_Crates";
    case 50100: return NearestColour(c->rgb, kBoxCars, 4);
    default: return "FlatCar1_Empty";
  }
}

static int CarRowByIndex(int32_t index) {
  for (int i = 0; i < gXtcCarCnt; i++) {
    if (gXtcCarList[i].placed && gXtcCarList[i].index == index) return i;
  }
  return -1;
}

// The plain piece nearest (x, y) in units; -1 when none.
static int NearestPlainPiece(double x, double y) {
  int best = -1;
  double bestD = 1e300;
  for (int p = 0; p < gImpPieceCnt; p++) {
    const ImpPiece* pc = &gImpPieceList[p];
    if (pc->dropped || pc->junction) continue;
    const double d = Dist(pc->p[0][0], pc->p[0][1], x, y);
    if (d < bestD) bestD = d, best = p;
  }
  return best;
}

void ImpTrainsFromCars() {
  gImpTrainCnt = 0;
  static int32_t chainOf[XTC_CAR_MAX];
  static int32_t order[XTC_CAR_MAX];
  for (int i = 0; i < gXtcCarCnt; i++) chainOf[i] = -1;
  struct Chain {
    int first, cnt, hasLoco;
  };
  static Chain chains[XTC_CAR_MAX];
  int chainCnt = 0, orderCnt = 0;
  for (int i = 0; i < gXtcCarCnt; i++) {
    const XtcCar* c = &gXtcCarList[i];
    if (!c->placed || chainOf[i] >= 0) continue;
    // Walk to one end of the coupled chain, then along it.
    int start = i, prev = -1;
    for (int hops = 0; hops < gXtcCarCnt; hops++) {
      int next = -1;
      for (int k = 0; k < gXtcCarList[start].endCnt && k < 2; k++) {
        const int r =
            gXtcCarList[start].coupledTo[k] ? CarRowByIndex(gXtcCarList[start].coupledTo[k]) : -1;
        if (r >= 0 && r != prev && r != start) next = r;
      }
      if (next < 0 || next == i) break;
      prev = start;
      start = next;
    }
    Chain* ch = &chains[chainCnt];
    ch->first = orderCnt;
    ch->cnt = 0;
    ch->hasLoco = 0;
    int cur = start;
    prev = -1;
    while (cur >= 0 && chainOf[cur] < 0 && orderCnt < XTC_CAR_MAX) {
      chainOf[cur] = chainCnt;
      order[orderCnt++] = cur;
      ch->cnt++;
      ch->hasLoco |= gXtcCarList[cur].type == 10101 || gXtcCarList[cur].type == 10201 ||
                     gXtcCarList[cur].type == 10301;
      int next = -1;
      for (int k = 0; k < gXtcCarList[cur].endCnt && k < 2; k++) {
        const int r = gXtcCarList[cur].coupledTo[k] ? CarRowByIndex(gXtcCarList[cur].coupledTo[k])
                                                    : -1;
        if (r >= 0 && r != prev && chainOf[r] < 0) next = r;
      }
      prev = cur;
      cur = next;
    }
    chainCnt++;
  }
  // The longest chains (those with an engine first) become trains.
  for (int t = 0; t < IMP_TRAIN_MAX; t++) {
    int best = -1;
    for (int c = 0; c < chainCnt; c++) {
      if (chains[c].cnt <= 0) continue;
      if (best < 0 || chains[c].hasLoco > chains[best].hasLoco ||
          (chains[c].hasLoco == chains[best].hasLoco && chains[c].cnt > chains[best].cnt)) {
        best = c;
      }
    }
    if (best < 0) break;
    Chain* ch = &chains[best];
    ImpTrain* tr = &gImpTrainList[gImpTrainCnt++];
    std::memset(tr, 0, sizeof(*tr));
    tr->fromPlan = 1;
    // Rearmost first, an engine at the front: the walk's order reversed when its first car is
    // an engine and its last is not.
    const int* cars = &order[ch->first];
    const int n = ch->cnt;
    auto isLoco = [&](int row) {
      const int ty = gXtcCarList[row].type;
      return ty == 10101 || ty == 10201 || ty == 10301;
    };
    const bool flip = isLoco(cars[0]) && !isLoco(cars[n - 1]);
    if (n > IMP_TRAIN_CARS_MAX) {
      ImpNote("WARNING: a train of %d cars keeps its first %d", n, IMP_TRAIN_CARS_MAX);
    }
    for (int i = 0; i < n && tr->carCnt < IMP_TRAIN_CARS_MAX; i++) {
      const XtcCar* c = &gXtcCarList[cars[flip ? n - 1 - i : i]];
      int loco = 0, steam = 0;
      const char* type = CarTypeFor(c, &loco, &steam);
      tr->steam |= steam;
      std::snprintf(tr->cars[tr->carCnt++], IMP_CAR_NAME_SIZE, "%s", type);
      char words[XTC_TITLE_SIZE];
      TitleWords(c->title, words, sizeof(words));
      ImpNote("car %d \"%s\" (type %d) -> %s, train %d", c->item, words, c->type, type,
              gImpTrainCnt);
    }
    // Stands on the plain piece nearest its rearmost car, facing its front car.
    const XtcCar* rear = &gXtcCarList[cars[flip ? n - 1 : 0]];
    const XtcCar* front = &gXtcCarList[cars[flip ? 0 : n - 1]];
    double rx = rear->x, ry = rear->y, fx = front->x, fy = front->y;
    ImpScaleXY(&rx, &ry);
    ImpScaleXY(&fx, &fy);
    const int p = NearestPlainPiece(rx, ry);
    if (p >= 0) {
      const ImpPiece* pc = &gImpPieceList[p];
      double dx = pc->p[1][0] - pc->p[0][0], dy = pc->p[1][1] - pc->p[0][1];
      if (pc->kind == IMP_CURVE) {
        const double b = (pc->a0 + 90.0) * kD2R;
        dx = std::sin(b), dy = std::cos(b);
      }
      double hx = fx - rx, hy = fy - ry;
      if (n == 1) hx = std::sin(rear->angle * kD2R), hy = std::cos(rear->angle * kD2R);
      // A negative ID stands the train at the track's start facing along it, a positive one
      // facing back from there.
      tr->trackID = (dx * hx + dy * hy) >= 0.0 ? -pc->trackID : pc->trackID;
    }
    ch->cnt = 0;
  }
}
