// ModelMngr: layout models in place and on their two orbits.
// Rules: a set holds at most 1000 entries; when a file finds it full the set stops there with
// a "WARNING:" line naming the folder. A folder lists at most 25 files. The orbit angle grows
// by 0.002 per drawn frame and serves as radians in the orbit formulas and as degrees in the
// orbit turns.
#include "ModelMngr.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FileFeeder.h"
#include "OSFileMngr.h"
#include "SceneryMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

// Only entries below the set's count in gModelSetCnt are valid. Sets 0 and 1 are drawn in place,
// set 2 flies orbit X1 and set 3 orbit X2.
ModelEntry gModelSets[MODEL_SET_CNT][MODEL_SET_ENTRY_MAX];
int32_t gModelSetCnt[MODEL_SET_CNT];
float gAngle = 0.0f, gDistIn = 1000.0f, gDistOut = 1000.0f;
uint32_t gModelVT = 1;

// The position in this list is the set number, which the draw functions use as a fixed index, so
// the order must not change. The leading slash lets the layout folder come without a closing one.
static const char* const kSetFolders[MODEL_SET_CNT] = {"/Models/", "/Models/Set-1/",
                                                       "/Models/Dynamic-x1/",
                                                       "/Models/Dynamic-x2/"};

// Clears only the entries in use, so the counts must still be intact when memset runs and are
// zeroed after it. The orbit distances fall between 1000 and 8999.
void ModelMngrInit(uint32_t table) {
  for (int s = 0; s < MODEL_SET_CNT; s++) {
    std::memset(gModelSets[s], 0, sizeof(ModelEntry) * static_cast<size_t>(gModelSetCnt[s]));
    gModelSetCnt[s] = 0;
  }
  gAngle = 0.0f;
  gDistIn = static_cast<float>(std::rand() % 8000 + 1000);
  gDistOut = static_cast<float>(std::rand() % 8000 + 1000);
  gModelVT = table;
}

// Appends to the set without emptying it, so ModelMngrInit must run first when a new layout opens.
// The static file list makes the function unfit for nested or parallel calls.
void ModelLoadSetFromDir(const char* folder, int set) {
  if (!folder || set < 0 || set >= MODEL_SET_CNT) return;
  static FileDef files[MODEL_FILE_MAX];
  std::memset(files, 0, sizeof(files));
  const int n = GetFileDefList(files, 0, MODEL_FILE_MAX, folder, "", ".xml");
  for (int i = 0; i < n; i++) {
    FILE* f = std::fopen(files[i].path, "r");
    if (!f) {
      std::printf("Could not open %s\n", files[i].path);
      continue;
    }
    // The parser reads through one shared feeder and scanner, so each file is finished before the
    // next is set up.
    InitFileFeeder(f);
    InitXMLScanner(0);
    const int ok =
        ParsePolygonGeometry(gModelVT, gModelSets[set], &gModelSetCnt[set], MODEL_SET_ENTRY_MAX, i);
    std::fclose(f);
    InitFileFeeder(nullptr);
    // A file that fails to parse does not stop the others, and the entries it added before the
    // failure stay. A set filled exactly by the last file gives no warning, because the parser
    // reports full only when another polygon list comes.
    if (!ok && gModelSetCnt[set] >= MODEL_SET_ENTRY_MAX) {
      std::printf("WARNING: ModelLoadSetFromDir() the models of '%s' stop at %d entries.\n", folder,
                  MODEL_SET_ENTRY_MAX);
      return;
    }
  }
}

void ModelLoadAllForLayout(const char* folder) {
  if (!folder) return;
  for (int s = 0; s < MODEL_SET_CNT; s++) {
    char path[FILE_PATH_MAX];
    const int len = std::snprintf(path, sizeof(path), "%s%s", folder, kSetFolders[s]);
    // Too long a path skips this set only.
    if (len < 0 || len >= APP_PATH_MAX) {
      std::printf("WARNING: ModelLoadAllForLayout() folder path too long: '%s%s'\n", folder,
                  kSetFolders[s]);
      continue;
    }
    ModelLoadSetFromDir(path, s);
  }
}

// Steps 4 to 6 of the entry transform: object translation, scale and angles.
static void ObjectTransform(const ModelEntry* e) {
  // OpenGL applies the last call first: a vertex is turned about z, y and x, then scaled, then
  // moved. The object's own scale therefore does not stretch its translation.
  glTranslatef(e->xTran, e->yTran, e->zTran);
  glScalef(e->scale, e->scale, e->scale);
  glRotatef(e->xAng, 1.0f, 0.0f, 0.0f);
  glRotatef(e->yAng, 0.0f, 1.0f, 0.0f);
  glRotatef(e->zAng, 0.0f, 0.0f, 1.0f);
}

// The z turn reaches the vertices before the other two, so extraZ spins the group about its own z
// axis, in degrees.
static void GroupAngles(const ModelEntry* e, float extraZ) {
  glRotatef(e->gxAng, 1.0f, 0.0f, 0.0f);
  glRotatef(e->gyAng, 0.0f, 1.0f, 0.0f);
  glRotatef(e->gzAng + extraZ, 0.0f, 0.0f, 1.0f);
}

void ModelMngrTransform(const ModelEntry* entry, int push) {
  if (!push) {
    glPopMatrix();
    return;
  }
  // The push comes before the null check, so each push call can be paired with a pop call even
  // without an entry.
  glPushMatrix();
  if (!entry) return;
  glTranslatef(entry->gxTran, entry->gyTran, entry->gzTran);
  GroupAngles(entry, 0.0f);
  glScalef(entry->gxScale, entry->gyScale, entry->gzScale);
  ObjectTransform(entry);
}

void ModelOrbitX1Position(float* x, float* y, float* z) {
  const double a = 0.2 * gAngle;
  // The radius swings between 0.18 and 0.9 of the sky dome's radius, as the cosine term runs from
  // 0.5 to 2.5. With a dome of 10000 the orbit starts at radius 9000 and height 2300.
  const double r = ScenerySkyDomeRadius() * 0.9 * 0.4 * (std::cos(0.2 * a) + 1.5);
  const Point3D c = SceneryCenterPnt();
  if (x) *x = static_cast<float>(c.x + r * std::cos(a));
  if (y) *y = static_cast<float>(c.y + r * std::sin(a));
  if (z) *z = static_cast<float>(0.2 * r + 500.0);
}

void ModelAnimationDrawX1() {
  float px, py, pz;
  ModelOrbitX1Position(&px, &py, &pz);
  for (int i = 0; i < gModelSetCnt[2]; i++) {
    const ModelEntry* e = &gModelSets[2][i];
    if (e->file != 0) continue;
    glPushMatrix();
    // The orbit position takes the place of the group translation, which is not used here; group
    // angles and scale still apply.
    glTranslatef(px, py, pz);
    GroupAngles(e, 0.0f);
    glScalef(e->gxScale, e->gyScale, e->gzScale);
    ObjectTransform(e);
    PolyGroupDraw(gModelVT, e->group, 0);
    glPopMatrix();
  }
}

void ModelAnimationDrawX2() {
  // d swings both flyers along different axes, the first along x and the second along y. With
  // distances 3000 and 2000 at angle 0 they stand at (1000, 0) and (0, 5000).
  const double d = gDistIn * std::cos(static_cast<double>(gAngle));
  const double b = 0.25 * gAngle;
  const float ax = static_cast<float>(d + gDistOut * std::cos(b + M_PI));
  const float ay = static_cast<float>(gDistOut * std::sin(b));
  const float bx = static_cast<float>(gDistOut * std::sin(b));
  const float by = static_cast<float>(d + gDistOut * std::cos(b));
  for (int i = 0; i < gModelSetCnt[3]; i++) {
    const ModelEntry* e = &gModelSets[3][i];
    if (e->file != 0) continue;
    const float pos[2][3] = {{ax, ay, 1300.0f}, {bx, by, 1500.0f}};
    for (int k = 0; k < 2; k++) {
      glPushMatrix();
      // Comes before the translation, so it turns the whole path about the origin rather than the
      // model in place. The group translation is then an offset from the flyer's position.
      glRotatef(gAngle, 0.0f, 0.0f, 1.0f);
      glTranslatef(pos[k][0] + e->gxTran, pos[k][1] + e->gyTran, pos[k][2] + e->gzTran);
      GroupAngles(e, gAngle);
      glScalef(e->gxScale, e->gyScale, e->gzScale);
      ObjectTransform(e);
      PolyGroupDraw(gModelVT, e->group, 0);
      glPopMatrix();
    }
  }
}

void ModelMngrDraw(uint32_t table) {
  (void)table;  // the models' own table is drawn
  for (int s = 0; s < 2; s++) {
    for (int i = 0; i < gModelSetCnt[s]; i++) {
      ModelMngrTransform(&gModelSets[s][i], 1);
      PolyGroupDraw(gModelVT, gModelSets[s][i].group, 0);
      ModelMngrTransform(nullptr, 0);
    }
  }
  // Advances once per call, before both orbits are drawn, so they share one angle and their speed
  // follows the frame rate.
  gAngle += 0.002f;
  ModelAnimationDrawX1();
  ModelAnimationDrawX2();
}
