// MenuMngr: menu lists. The layout list holds up to 128 folders, the SLIF and the plan lists up
// to 128 files each: the library's, then those of the per-user library, each part sorted by name
// (the listing's order); an entry keeps the full path of its own folder. A layout entry's paths get
// a trailing "/" when it fits; one that does not fit is left out of the list with a "WARNING:"
// line.
#include "MenuMngr.h"

// Builds the right-click menus from the file lists and fixed tables, carries out the choices made
// in them, and draws the text laid over each frame. A menu entry's value is its row, so it indexes
// the file list or table behind the menu; submenus have to exist before the menus that hold them.
// DrawScreenText lets the panels write lines through one shared cursor, font and offset, either
// straight to the window or into a table drawn from a cached image. The text state is file-wide,
// so one pass must end before another begins.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Input.h"
#include "OpenGLUtils.h"
#include "SceneryMngr.h"
#include "TrainCarMngr.h"
#include "main.h"

// The counts tell how many leading slots are in use. Slots past a count are kept zeroed, and the
// path and name getters rely on that to return an empty string for an unused row.
FileDef gLayoutFileDefs[LAYOUT_LIST_MAX];
int gLayoutFileCnt = 0;
FileDef gSLIFFileDefs[SLIF_LIST_MAX];
int gSLIFFileCnt = 0;
FileDef gPlanFileDefs[PLAN_LIST_MAX];
int gPlanFileCnt = 0;
char gMainMenu[MAIN_MENU_LINES][MAIN_MENU_LINE_SIZE];

// The fixed lines of the help text; lines 1 and 2 are formatted with the two names.
static const char* const kHelpLines[MAIN_MENU_LINES] = {
    "Welcome to Ferrovane v0.7",
    "[]  Current layout: '%s'",
    "[]  Current View:   '%s'",
    "",
    "Basic Control Keys:",
    "=======================================",
    "   'H' - Hide/show this help text",
    "   'P' - Pause (press any key to un-pause)",
    "   'G' - Toggle Full Screen Mode",
    "   [Cmd]+'Q' - Quit",
    "Train & Turnout Control Keys:",
    "=======================================",
    "   '1','2','3' - Select train to control by its number",
    "   '[' ']' - Decrease/increase throttle on selected train",
    "   [Delete] or [Backspace]' - Cut throttle on selected train",
    "   '\\' - Reverse the selected train (must first be stopped)",
    "   'W' - Sound whistle of selected train",
    "   'B' - Start/stop bell of selected train",
    "   'T' then Number - Switch turnout with that number",
    "   'c','C'- Choose train car, Change train car",
    "View Control Keys:",
    "=======================================",
    "   [Spacebar] - Change view mode...",
    "   [Home] - Change to the original table-view",
    "   Arrows - Change view angle up/down/left/right",
    "   'A' - Change left/right view angle 180 degrees",
    "   '+' or [Page-up] - Move camera up or out",
    "   '-' or [Page-down] - Move camera down or in",
    "   'Z' - Zoom telephoto camera in/out",
    "   'E','D','S','F' - Pan view forward/back/left/right",
    "Mouse Controls:",
    "=======================================",
    "   Right-click to access layouts & preferences",
    "   Drag to change viewing angles",
    "   Drag with [Option] to move camera in and out",
    "   Drag with [Shift] to change view focal point",
    "   Double-click near edges to pan view",
    "",
    "",
};

// Appends "/" to text within size; 0 when it does not fit.
static int AppendSlash(char* text, size_t size) {
  // The slash and the terminator need len + 2 bytes. With size 8, a text of 6 characters just fits
  // and one of 7 is refused and left unchanged.
  const size_t len = std::strlen(text);
  if (len + 1 >= size) return 0;
  text[len] = '/';
  text[len + 1] = '\0';
  return 1;
}

// Reads the library's folders first, then continues at index n with the user's, so both share one
// list. With a null callback only the list is filled and no GLUT menu is made.
void CreateLayoutsMenu(void (*callback)(int)) {
  std::memset(gLayoutFileDefs, 0, sizeof(gLayoutFileDefs));
  int n = GetFileDefList(gLayoutFileDefs, 0, LAYOUT_LIST_MAX, GetLibPath(), "Layouts", ".layout");
  n = GetUserFileDefList(gLayoutFileDefs, n, LAYOUT_LIST_MAX, "Layouts", ".layout");
  int kept = 0;
  for (int i = 0; i < n; i++) {
    // Works on a copy, so an entry whose relPath took the slash but whose path could not is
    // dropped whole.
    FileDef def = gLayoutFileDefs[i];
    if (!AppendSlash(def.relPath, sizeof(def.relPath)) ||
        !AppendSlash(def.path, sizeof(def.path))) {
      std::printf("WARNING: CreateLayoutsMenu() skipped '%s': path too long\n", def.path);
      continue;
    }
    // Packs the list in place; kept never passes i, so no unread entry is overwritten. With three
    // entries and the second too long, the third moves to slot 1 and slot 2 is cleared below.
    gLayoutFileDefs[kept++] = def;
  }
  // Without this the slots left behind by packing would still hold old entries, and
  // GetLayoutFolderPath would return a path for a row that is not in the menu.
  for (int i = kept; i < n; i++) std::memset(&gLayoutFileDefs[i], 0, sizeof(FileDef));
  gLayoutFileCnt = kept;
  if (!callback) return;
  gLayoutsMID = glutCreateMenu(callback);
  // The entry's value is its index after packing, which is the index GetLayoutFolderPath takes.
  // glutAddMenuEntry adds to the current menu, the one glutCreateMenu has just made.
  for (int i = 0; i < gLayoutFileCnt; i++) glutAddMenuEntry(gLayoutFileDefs[i].name, i);
}

// Works as CreateLayoutsMenu does, but the entries are files, so their paths get no slash and none
// is dropped here. The count is set even without a callback, and CreateMainMenu reads it.
void CreateSLIFsMenu(void (*callback)(int)) {
  std::memset(gSLIFFileDefs, 0, sizeof(gSLIFFileDefs));
  gSLIFFileCnt = GetFileDefList(gSLIFFileDefs, 0, SLIF_LIST_MAX, GetLibPath(), "SLIF", ".slif");
  gSLIFFileCnt = GetUserFileDefList(gSLIFFileDefs, gSLIFFileCnt, SLIF_LIST_MAX, "SLIF", ".slif");
  if (!callback) return;
  gSLIFsMID = glutCreateMenu(callback);
  for (int i = 0; i < gSLIFFileCnt; i++) glutAddMenuEntry(gSLIFFileDefs[i].name, i);
}

void CreatePlansMenu(void (*callback)(int)) {
  std::memset(gPlanFileDefs, 0, sizeof(gPlanFileDefs));
  gPlanFileCnt =
      GetFolderFileDefList(gPlanFileDefs, 0, PLAN_LIST_MAX, GetLibPath(), "Plans", ".xtc");
  gPlanFileCnt = GetUserFileDefList(gPlanFileDefs, gPlanFileCnt, PLAN_LIST_MAX, "Plans", ".xtc");
  if (!callback) return;
  gPlansMID = glutCreateMenu(callback);
  for (int i = 0; i < gPlanFileCnt; i++) glutAddMenuEntry(gPlanFileDefs[i].name, i);
}

// The bound is the table's capacity, not the count: a row between the two is zeroed and gives "",
// the same answer as a row out of range. The pointer is into the table, so rebuilding the list
// changes what it points to.
const char* GetLayoutFolderPath(int i) {
  return (i >= 0 && i < LAYOUT_LIST_MAX) ? gLayoutFileDefs[i].path : "";
}

const char* GetSLIFFilePath(int i) {
  return (i >= 0 && i < SLIF_LIST_MAX) ? gSLIFFileDefs[i].path : "";
}

const char* GetSLIFName(int i) {
  return (i >= 0 && i < SLIF_LIST_MAX) ? gSLIFFileDefs[i].name : "";
}

const char* GetPlanFilePath(int i) {
  return (i >= 0 && i < PLAN_LIST_MAX) ? gPlanFileDefs[i].path : "";
}

const char* GetPlanName(int i) {
  return (i >= 0 && i < PLAN_LIST_MAX) ? gPlanFileDefs[i].name : "";
}

// Formats the whole help text again, so it has to be called whenever either name changes. A null
// name is shown as an empty one.
void SetGLMainMenu(const char* layoutName, const char* viewName) {
  std::memset(gMainMenu, 0, sizeof(gMainMenu));
  for (int i = 0; i < MAIN_MENU_LINES; i++) {
    // Only these two lines are used as formats, each with a single %s. The text around the name
    // takes 22 characters, so a name of up to 41 fits whole; one of 42 loses the closing quote.
    if (i == 1 || i == 2) {
      // A long name is cut so the line keeps to its 63 characters.
      std::snprintf(gMainMenu[i], MAIN_MENU_LINE_SIZE, kHelpLines[i],
                    (i == 1 ? layoutName : viewName) ? (i == 1 ? layoutName : viewName) : "");
    } else {
      std::snprintf(gMainMenu[i], MAIN_MENU_LINE_SIZE, "%s", kHelpLines[i]);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Popup menus

int gDisplayStatusMID = 0, gKeyboardStatusMID = 0, gSceneryColorsMID = 0, gSceneryTexturesMID = 0,
    gWaterTexturesMID = 0, gTrainMomentumMID = 0, gLabelTimerMID = 0, gTextColorsMID = 0,
    gPreferencesMID = 0, gLayoutsMID = 0, gSLIFsMID = 0, gPlansMID = 0, gMainMID = 0;

// A menu whose entries are the texts given, valued by row.
static int MenuWithEntries(void (*callback)(int), const char* const* entries, int count) {
  // The new menu becomes GLUT's current menu, so the entries that follow land in it. Reordering a
  // table of texts therefore changes the values its callback receives.
  const int id = glutCreateMenu(callback);
  for (int i = 0; i < count; i++) glutAddMenuEntry(entries[i], i);
  return id;
}

// Rows 0 to 5 are passed on as scenery modes and rows 6 and 7 are toggles; the order here has to
// match DisplayStatusMenuCal.
void CreateDisplayStatusMenu(void (*callback)(int)) {
  static const char* const entries[] = {"Scenery - Table",         "Scenery - Plane",
                                        "Scenery - Ocean",         "Scenery - Valley Dry",
                                        "Scenery - Valley & Lake", "Scenery - Crater",
                                        "Show Billboard - Yes/No", "Darken Slopes - Yes/No"};
  gDisplayStatusMID = MenuWithEntries(callback, entries, 8);
}

void CreateKeyboardStatusMenu(void (*callback)(int)) {
  static const char* const entries[] = {"Reverse Left/Right Arrows", "Reverse Up/Down Arrows",
                                        "Reverse '+' and '-' Keys",
                                        "Reverse Page-Up/Page-Down Keys"};
  gKeyboardStatusMID = MenuWithEntries(callback, entries, 4);
}

void CreateSceneryColorsMenu(void (*callback)(int)) {
  static const char* const entries[] = {"Green Grass", "Orange Sand", "Brown Dirt", "White Snow",
                                        "Gray Silt"};
  gSceneryColorsMID = MenuWithEntries(callback, entries, 5);
}

void CreateSceneryTexturesMenu(void (*callback)(int)) {
  static const char* const entries[] = {"Texture 1", "Texture 2", "Texture 3", "Texture 4",
                                        "Texture 5"};
  gSceneryTexturesMID = MenuWithEntries(callback, entries, 5);
}

void CreateWaterTexturesMenu(void (*callback)(int)) {
  static const char* const entries[] = {"Texture 1", "Texture 2", "Texture 3"};
  gWaterTexturesMID = MenuWithEntries(callback, entries, 3);
}

// Listed from low to high, while TrainMomentumMenuCall hands the rows on in reverse.
void CreateTrainMomentumMenu(void (*callback)(int)) {
  static const char* const entries[] = {"Low", "Medium", "High"};
  gTrainMomentumMID = MenuWithEntries(callback, entries, 3);
}

void CreateLabelTimerMenu(void (*callback)(int)) {
  static const char* const entries[] = {"Always-Off", "Short", "Medium", "Long", "Always-On"};
  gLabelTimerMID = MenuWithEntries(callback, entries, 5);
}

void CreateTextColorsMenu(void (*callback)(int)) {
  static const char* const entries[] = {"White", "Black", "Gray", "Blue"};
  gTextColorsMID = MenuWithEntries(callback, entries, 4);
}

// Takes the submenus by their ids, so the eight menus named here must be created first.
void CreatePreferencesMenu(void (*callback)(int)) {
  gPreferencesMID = glutCreateMenu(callback);
  glutAddSubMenu("Scenery Color", gSceneryColorsMID);
  glutAddSubMenu("Scenery Texture", gSceneryTexturesMID);
  glutAddSubMenu("Water Texture", gWaterTexturesMID);
  glutAddSubMenu("Text Color", gTextColorsMID);
  glutAddSubMenu("Display", gDisplayStatusMID);
  glutAddSubMenu("Keyboard", gKeyboardStatusMID);
  glutAddSubMenu("Train Momentum", gTrainMomentumMID);
  glutAddSubMenu("Label Timer", gLabelTimerMID);
}

// The layouts and preferences menus must exist already, and the SLIF and plan lists must have been
// read, since an empty list leaves its submenu out. The attach applies to the current menu, which
// is still this one, and to the current window.
void CreateMainMenu(void (*callback)(int)) {
  gMainMID = glutCreateMenu(callback);
  glutAddSubMenu("Open Layout", gLayoutsMID);
  glutAddSubMenu("Preferences", gPreferencesMID);
  if (gSLIFFileCnt > 0) glutAddSubMenu("Open SLIF", gSLIFsMID);
  if (gPlanFileCnt > 0) glutAddSubMenu("Open XTrackCAD Plan", gPlansMID);
  glutAttachMenu(GLUT_RIGHT_BUTTON);
}

void DisplayStatusMenuCal(int value) {
  if (value >= 0 && value <= 5) {
    ScenerySetMode(value);
  } else if (value == 6) {
    SceneryToggleDrawBillbaord();
  } else if (value == 7) {
    SceneryToggleDarkenSlopes();
  }
}

// Each choice flips one setting, so choosing the same row twice restores it. The arrow settings
// are signs to multiply by, hence the negation; the other two are 0 or 1 flags.
void KeyboardStatusMenuCal(int value) {
  switch (value) {
    case 0: gKeyboard.leftRightSign = -gKeyboard.leftRightSign; break;
    case 1: gKeyboard.upDownSign = -gKeyboard.upDownSign; break;
    case 2: gKeyboard.reversePlusMinus = !gKeyboard.reversePlusMinus; break;
    case 3: gKeyboard.reversePage = !gKeyboard.reversePage; break;
    default: break;
  }
}

void SceneryColorsMenuCall(int value) {
  // In the order of the texts in CreateSceneryColorsMenu; the two tables have to be changed
  // together.
  static const float* const colors[] = {GRASS, SAND, DIRT, SNOW, SILT};
  if (value >= 0 && value < 5) ScenerySetColor(colors[value]);
}

void SceneryTexturesMenuCall(int value) { ScenerySetGroundTexture(value); }
void WaterTexturesMenuCall(int value) { ScenerySetWaterTexture(value); }

void TrainMomentumMenuCall(int value) {
  // Turns momentum into acceleration, which runs the other way: Low (0) gives 2, Medium gives 1
  // and High (2) gives 0.
  if (value >= 0 && value <= 2) TrainAdjustAcceleration(2 - value);
}

void LabelTimerMenuCall(int value) {
  if (value >= 0 && value < LABEL_TIMER_ROWS) gLabelTimerIndex = value;
}

void TextColorsMenuCall(int value) {
  if (value >= 0 && value < TEXT_COLOR_CNT) gTextColorIndex = value;
}

// The preferences and main menus hold only submenus, and opening a submenu sends no value, so
// there is nothing to act on.
void PreferencesMenuCall(int value) { (void)value; }
void MainMenuCall(int value) { (void)value; }

// ---------------------------------------------------------------------------------------------
// On-screen text

const float gTextColor[TEXT_COLOR_CNT][3] = {
    {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.6f, 0.6f, 0.6f}, {0.1f, 0.1f, 0.7f}};
int gTextColorIndex = 0;
// The cursor in pixels from the top left, and the step it takes after each line. A panel sets all
// four and gFont before its first line, as they keep what the previous panel left.
float gTextX = 0.0f, gTextY = 0.0f, gTextXOffset = 0.0f, gTextYOffset = 0.0f;
void* gFont = GLUT_BITMAP_HELVETICA_10;
// The viewport and matrix mode found by DrawGLTextBegin, for DrawGLTextEnd to put back. There is
// one copy, so the pair cannot be nested.
int gVP[4] = {0, 0, 0, 0};
int gMatrixMode = GL_MODELVIEW;
int gWindowHgt = 0;

// Sets up coordinates in window pixels with y running down, and must be matched by DrawGLTextEnd.
// It also sets gWindowHgt, which the panels placed from the bottom edge need.
void DrawGLTextBegin(int w, int h) {
  glGetIntegerv(GL_VIEWPORT, gVP);
  glViewport(0, 0, w, h);
  gWindowHgt = h;
  glGetIntegerv(GL_MATRIX_MODE, &gMatrixMode);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // A size of zero would divide by zero in the scale below.
  const float fw = w > 0 ? static_cast<float>(w) : 1.0f;
  const float fh = h > 0 ? static_cast<float>(h) : 1.0f;
  // The translation is applied to a point first, then the scale. In an 800 by 600 window the point
  // (10, 13) becomes (-390, -287) and then about (-0.975, 0.957), near the top left; the negative
  // y scale turns the axis over.
  glScalef(2.0f / fw, -2.0f / fh, 1.0f);
  glTranslatef(-fw / 2.0f, -fh / 2.0f, 0.0f);
  // With lighting on, the raster colour would come from the material and light rather than from
  // glColor3fv.
  glDisable(GL_LIGHTING);
  const int row = (gTextColorIndex >= 0 && gTextColorIndex < TEXT_COLOR_CNT) ? gTextColorIndex : 0;
  glColor3fv(gTextColor[row]);
}

void DrawGLTextEnd() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(gMatrixMode));
  glViewport(gVP[0], gVP[1], gVP[2], gVP[3]);
  // Lighting is switched on without looking at its earlier state, so the caller is expected to
  // have had it on.
  glEnable(GL_LIGHTING);
}

// The text cache: while it records, the panels' lines are kept in a table instead of drawn;
// the table is then drawn from an image of its lines, made again only when the lines, their
// colour or the window size differ from the image's.
struct TextLine {
  float x, y;  // raster position (pixels from the left and from the top)
  void* font;
  char text[SCREEN_MESSAGE_SIZE];  // a menu line or the message line
};
// DrawTextLine cuts a text to this size, so a smaller one would shorten the help lines.
static_assert(SCREEN_MESSAGE_SIZE >= MAIN_MENU_LINE_SIZE, "a text line holds a menu line");
constexpr int TEXT_LINE_MAX = 64;
// The most a frame draws: the help (or the shorter view menu) and two lines per train.
static_assert(MAIN_MENU_LINES + 2 * TRAIN_MAX + 1 <= TEXT_LINE_MAX, "the text cache holds a frame");

struct TextCache {
  TextLine lines[TEXT_LINE_MAX];  // the image's lines
  int lineCnt;
  int colour, width, height;  // what else the image was made with
  int valid;
  // Once set it is not cleared again, so the text is drawn directly for the rest of the run.
  int broken;  // the image cannot be made here: draw the lines directly
  GLuint texture, framebuffer;
};

static TextLine gTextLines[TEXT_LINE_MAX];  // this frame's lines while recording
static int gTextLineCnt = 0;
static int gTextRecording = 0;
static TextCache gTextCache = {};

static void DrawBitmapLine(const TextLine* l) {
  // The raster position takes up the current colour, so the colour must be set before this. If the
  // position falls outside the view it becomes invalid and the whole line is left out, as with a
  // column that starts beyond the right edge of a narrow window.
  glRasterPos2f(l->x, l->y);
  for (const char* c = l->text; *c; c++)
    glutBitmapCharacter(l->font, static_cast<unsigned char>(*c));
}

// One line at the cursor, then the cursor moves on by the offsets.
static void DrawTextLine(const char* text) {
  // Takes the cursor and font as they are now, since later lines change them before the table is
  // drawn.
  TextLine line = {gTextX, gTextY, gFont, ""};
  std::snprintf(line.text, sizeof(line.text), "%s", text);
  if (!gTextRecording) {
    // A line that finds the table full is dropped, but the cursor still moves on, so the lines
    // after it would keep their places.
    DrawBitmapLine(&line);
  } else if (gTextLineCnt < TEXT_LINE_MAX) {
    gTextLines[gTextLineCnt++] = line;
  }
  gTextX += gTextXOffset;
  gTextY += gTextYOffset;
}

static int TextLinesEqual(const TextLine* a, const TextLine* b) {
  // Exact comparison of the floats works because an unchanged panel computes the same positions
  // every frame. Fonts are compared by pointer.
  return a->x == b->x && a->y == b->y && a->font == b->font && std::strcmp(a->text, b->text) == 0;
}

// Compares the cheap values first and the lines last. A line that appears or goes, such as the
// screen message, changes the count and so has the image made again.
static int TextCacheCurrent(int colour, int w, int h) {
  const TextCache* c = &gTextCache;
  if (!c->valid || c->colour != colour || c->width != w || c->height != h ||
      c->lineCnt != gTextLineCnt) {
    return 0;
  }
  for (int i = 0; i < gTextLineCnt; i++) {
    if (!TextLinesEqual(&c->lines[i], &gTextLines[i])) return 0;
  }
  return 1;
}

// Draws the recorded lines into the cache's image: the text colour where the bitmaps set
// pixels, nothing (alpha 0) elsewhere. Called between DrawGLTextBegin and DrawGLTextEnd, so
// the viewport and matrices are those of the direct drawing.
static void TextCacheMake(int colour, int w, int h) {
  TextCache* c = &gTextCache;
  // New storage is needed only on first use or after a change of size; new text or a new colour is
  // drawn into the existing texture.
  if (!c->framebuffer || c->width != w || c->height != h) {
    if (!c->texture) glGenTextures(1, &c->texture);
    if (!c->framebuffer) glGenFramebuffers(1, &c->framebuffer);
    glBindTexture(GL_TEXTURE_2D, c->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texture is about to be drawn into, so it should not stay bound for reading.
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  GLint drawn = 0;
  // Remembers the current target rather than assuming the window, so the text also returns to the
  // right place when the frame is being drawn into a framebuffer of its own.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
  glBindFramebuffer(GL_FRAMEBUFFER, c->framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c->texture, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawn));
    c->broken = 1;
    return;
  }
  GLfloat clear[4];
  // The clear colour belongs to the frame (InitLighting sets it once), so it is saved here and put
  // back after the image is cleared to transparent black.
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), blend = glIsEnabled(GL_BLEND);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // With blending off, each glyph pixel is stored as the plain text colour with alpha 1, which the
  // alpha test in TextCacheDraw looks for.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  for (int i = 0; i < gTextLineCnt; i++) DrawBitmapLine(&gTextLines[i]);
  if (depth) glEnable(GL_DEPTH_TEST);
  if (blend) glEnable(GL_BLEND);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawn));
  // Keeps the lines the image was made from, for the next frame's comparison and for the boxes
  // TextCacheDraw works out. Entries past lineCnt may be old and are not read.
  std::memcpy(c->lines, gTextLines, sizeof(TextLine) * static_cast<size_t>(gTextLineCnt));
  c->lineCnt = gTextLineCnt;
  c->colour = colour;
  c->width = w;
  c->height = h;
  c->valid = 1;
}

// Draws the image over each line's box, at depth 0 of the text's coordinates as the bitmaps
// are, keeping only the text's own pixels (alpha 1) so the depth test and blending meet the
// same fragments as the bitmaps'.
static void TextCacheDraw(int w, int h) {
  const TextCache* c = &gTextCache;
  GLint envMode = GL_MODULATE;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, c->texture);
  // Replace mode takes colour and alpha from the image alone, so the current colour does not tint
  // text that already has its own.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.5f);
  glBegin(GL_QUADS);
  for (int i = 0; i < c->lineCnt; i++) {
    const TextLine* l = &c->lines[i];
    // Window pixels the line's bitmaps can reach, with a margin for glyphs that start left of
    // or reach below the raster position.
    const float fontHgt = static_cast<float>(glutBitmapHeight(l->font));
    const float len = static_cast<float>(
        glutBitmapLength(l->font, reinterpret_cast<const unsigned char*>(l->text)));
    // The box is clipped to the window. A line at x = 10 whose text is 150 pixels long gives x0 =
    // 6 and x1 = 164.
    const float x0 = std::max(0.0f, std::floor(l->x) - 4.0f);
    const float x1 = std::min(static_cast<float>(w), std::ceil(l->x + len) + 4.0f);
    const float y0 = std::max(0.0f, std::floor(l->y - fontHgt) - 4.0f);  // from the top
    const float y1 = std::min(static_cast<float>(h), std::ceil(l->y + fontHgt) + 4.0f);
    if (x0 >= x1 || y0 >= y1) continue;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The image has the window's size, so a pixel maps to the same pixel. Its t axis runs up while
    // y runs down: with a height of 600, y = 0 gives t = 1 and y = 150 gives t = 0.75.
    const float s0 = x0 / fw, s1 = x1 / fw, t0 = (fh - y0) / fh, t1 = (fh - y1) / fh;
    glTexCoord2f(s0, t1);
    glVertex2f(x0, y1);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y1);
    glTexCoord2f(s1, t0);
    glVertex2f(x1, y0);
    glTexCoord2f(s0, t0);
    glVertex2f(x0, y0);
  }
  glEnd();
  glDisable(GL_ALPHA_TEST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}

void DrawGLMainMenu() {
  static const int kColumnX[4] = {10, 310, 610, 910};
  static const int kFirst[4] = {0, 10, 20, 30};
  static const int kLast[4] = {9, 19, 29, 37};
  for (int col = 0; col < 4; col++) {
    gTextX = static_cast<float>(kColumnX[col]);
    gTextY = 13.0f;
    gTextXOffset = 0.0f;
    gTextYOffset = 13.0f;
    for (int line = kFirst[col]; line <= kLast[col]; line++) {
      const int heading = line == 0 || line == 4 || line == 10 || line == 20 || line == 30;
      gFont = heading ? GLUT_BITMAP_HELVETICA_12 : GLUT_BITMAP_HELVETICA_10;
      DrawTextLine(gMainMenu[line]);
    }
  }
}

void DrawGLViewMenu() {
  static const char* const lines[] = {
      "Select View Mode:",          "   '1' - Manual Table View", "   '2' - Helicopter Chase View",
      "   '3' - Motion Match View", "   '4' - Rail Fan View",     "   '5' - Engine Rider View",
      "   '6' - Caboose Rider View"};
  // The place of the help text's third column; DrawScreenText shows this menu instead of the help,
  // not beside it.
  gTextX = 610.0f;
  gTextY = 13.0f;
  gTextXOffset = 0.0f;
  gTextYOffset = 13.0f;
  gFont = GLUT_BITMAP_HELVETICA_10;
  for (const char* line : lines) DrawTextLine(line);
}

// Rounds to the nearest whole number and keeps it within 0 to 30: 2.4 gives 2, 2.5 gives 3 and 40
// gives 30.
int TextBarLength(float v) {
  const float r = v + 0.5f;
  // Written as a negation so that NaN, which fails every comparison, also gives 0.
  if (!(r >= 0.0f)) return 0;
  // Tested before the cast, since converting a float too large for int is undefined.
  if (r >= 31.0f) return 30;
  const int n = static_cast<int>(r);
  return n > 30 ? 30 : n;
}

// Draws from the bottom of the window upwards, so train n comes first and train 1 ends on top.
// Each train has its speed bar with its target bar one row above. DrawGLTextBegin must have set
// gWindowHgt.
void DrawGLTrainSpeeds(int n, const float* speeds, const float* targets) {
  if (!speeds || !targets) return;
  gFont = GLUT_BITMAP_8_BY_13;
  gTextX = 10.0f;
  gTextY = static_cast<float>(gWindowHgt - 20);
  gTextXOffset = 0.0f;
  gTextYOffset = -13.0f;
  for (int k = n; k >= 1; k--) {
    // Holds the longest bar, 30 characters, and its terminator.
    char bar[32];
    char line[48];
    const int s = TextBarLength(speeds[k - 1]);
    std::memset(bar, '|', static_cast<size_t>(s));
    bar[s] = '\0';
    std::snprintf(line, sizeof(line), "  %1d: %s", k, bar);
    DrawTextLine(line);
    const int t = TextBarLength(targets[k - 1]);
    std::memset(bar, '_', static_cast<size_t>(t));
    bar[t] = '\0';
    std::snprintf(line, sizeof(line), "     %s", bar);
    DrawTextLine(line);
  }
}

static char gScreenMessage[SCREEN_MESSAGE_SIZE] = "";
static int gScreenMessageFrames = 0;

// Replaces any message still showing and starts its count again; a null or empty text ends the
// message at once. Longer text is cut to the buffer.
void ScreenMessageSet(const char* text) {
  std::snprintf(gScreenMessage, sizeof(gScreenMessage), "%s", text ? text : "");
  gScreenMessageFrames = gScreenMessage[0] ? SCREEN_MESSAGE_FRAMES : 0;
}

const char* ScreenMessage() { return gScreenMessageFrames > 0 ? gScreenMessage : ""; }

// The message line above the throttle panel, while it lasts.
static void DrawScreenMessage() {
  if (gScreenMessageFrames <= 0) return;
  // Counts drawn frames, not time, so the message stays longer when frames are slow. The last
  // frame of the count is still drawn.
  gScreenMessageFrames--;
  gFont = GLUT_BITMAP_HELVETICA_12;
  gTextX = 10.0f;
  // The throttle panel fills 2 * TRAIN_MAX rows from the bottom, so this leaves one empty row
  // between it and the message.
  gTextY = static_cast<float>(gWindowHgt - 20 - 13 * (2 * TRAIN_MAX + 1));
  gTextXOffset = 0.0f;
  gTextYOffset = 0.0f;
  DrawTextLine(gScreenMessage);
}

// Runs the same panel code whether lines are drawn or recorded, then brings the image up to date
// if needed and draws it.
void DrawScreenText() {
  const int w = gWindow.width, h = gWindow.height;
  // A window without area is drawn directly: a texture of size zero would make the framebuffer
  // incomplete and mark the cache broken for good.
  const int cached = FrameSavingOn(SAVING_TEXT_CACHE) && !gTextCache.broken && w > 0 && h > 0;
  DrawGLTextBegin(w, h);
  gTextRecording = cached;
  gTextLineCnt = 0;
  if (gShowHelp) {
    if (gViewSelectMode) {
      DrawGLViewMenu();
    } else {
      DrawGLMainMenu();
    }
  }
  float speeds[TRAIN_MAX], targets[TRAIN_MAX];
  for (int t = 0; t < TRAIN_MAX; t++) {
    speeds[t] = GetTrainSpeed(t);
    targets[t] = GetTrainSpeedTarget(t);
  }
  DrawGLTrainSpeeds(TRAIN_MAX, speeds, targets);
  DrawScreenMessage();
  gTextRecording = 0;
  if (cached) {
    const int colour = gTextColorIndex;
    if (!TextCacheCurrent(colour, w, h)) TextCacheMake(colour, w, h);
    // The image can fail in this very frame, after the lines were recorded instead of drawn, so
    // they are drawn from the table here. Later frames do not record at all.
    if (gTextCache.broken) {
      for (int i = 0; i < gTextLineCnt; i++) DrawBitmapLine(&gTextLines[i]);
    } else {
      TextCacheDraw(w, h);
    }
  }
  DrawGLTextEnd();
}
