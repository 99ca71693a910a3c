// MenuMngr: menu lists. The layout list holds up to 128 folders, the SLIF list up to 128
// files, both sorted by name (the listing's order). A layout entry's paths get a trailing "/"
// when it fits; one that does not fit is left out of the list with a "WARNING:" line.
#include "MenuMngr.h"

#include <cstdio>
#include <cstring>

FileDef gLayoutFileDefs[LAYOUT_LIST_MAX];
int gLayoutFileCnt = 0;
FileDef gSLIFFileDefs[SLIF_LIST_MAX];
int gSLIFFileCnt = 0;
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
  const size_t len = std::strlen(text);
  if (len + 1 >= size) return 0;
  text[len] = '/';
  text[len + 1] = '\0';
  return 1;
}

void CreateLayoutsMenu() {
  std::memset(gLayoutFileDefs, 0, sizeof(gLayoutFileDefs));
  const int n = GetFileDefList(gLayoutFileDefs, 0, LAYOUT_LIST_MAX, GetLibPath(), "Layouts", ".layout");
  int kept = 0;
  for (int i = 0; i < n; i++) {
    FileDef def = gLayoutFileDefs[i];
    if (!AppendSlash(def.relPath, sizeof(def.relPath)) || !AppendSlash(def.path, sizeof(def.path))) {
      std::printf("WARNING: CreateLayoutsMenu() skipped '%s': path too long\n", def.path);
      continue;
    }
    gLayoutFileDefs[kept++] = def;
  }
  for (int i = kept; i < n; i++) std::memset(&gLayoutFileDefs[i], 0, sizeof(FileDef));
  gLayoutFileCnt = kept;
}

void CreateSLIFsMenu() {
  std::memset(gSLIFFileDefs, 0, sizeof(gSLIFFileDefs));
  gSLIFFileCnt = GetFileDefList(gSLIFFileDefs, 0, SLIF_LIST_MAX, GetLibPath(), "SLIF", ".slif");
}

const char* GetLayoutFolderPath(int i) {
  return (i >= 0 && i < LAYOUT_LIST_MAX) ? gLayoutFileDefs[i].path : "";
}

const char* GetSLIFFilePath(int i) {
  return (i >= 0 && i < SLIF_LIST_MAX) ? gSLIFFileDefs[i].path : "";
}

const char* GetSLIFName(int i) {
  return (i >= 0 && i < SLIF_LIST_MAX) ? gSLIFFileDefs[i].name : "";
}

void SetGLMainMenu(const char* layoutName, const char* viewName) {
  std::memset(gMainMenu, 0, sizeof(gMainMenu));
  for (int i = 0; i < MAIN_MENU_LINES; i++) {
    if (i == 1 || i == 2) {
      // A long name is cut so the line keeps to its 63 characters.
      std::snprintf(gMainMenu[i], MAIN_MENU_LINE_SIZE, kHelpLines[i],
                    (i == 1 ? layoutName : viewName) ? (i == 1 ? layoutName : viewName) : "");
    } else {
      std::snprintf(gMainMenu[i], MAIN_MENU_LINE_SIZE, "%s", kHelpLines[i]);
    }
  }
}
