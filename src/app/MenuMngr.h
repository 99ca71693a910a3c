// MenuMngr: the popup menus and the lists behind "Open Layout" and "Open SLIF", and the
// text drawn over the scene. The lists are built once at start-up.
#pragma once

#include "OSFileMngr.h"

constexpr int LAYOUT_LIST_MAX = 128;
constexpr int MAIN_MENU_LINES = 39;
constexpr int MAIN_MENU_LINE_SIZE = 64;
constexpr int SLIF_LIST_MAX = 128;

extern FileDef gLayoutFileDefs[LAYOUT_LIST_MAX];
extern int gLayoutFileCnt;
extern FileDef gSLIFFileDefs[SLIF_LIST_MAX];
extern int gSLIFFileCnt;
extern char gMainMenu[MAIN_MENU_LINES][MAIN_MENU_LINE_SIZE];

// Lists the library's "Layouts" folder for ".layout" folders; their paths end with "/".
void CreateLayoutsMenu();
// Lists the library's "SLIF" folder for ".slif" files.
void CreateSLIFsMenu();
// Folder path of layout i, ending with "/"; "" for an index without an entry.
const char* GetLayoutFolderPath(int i);
// Full path of SLIF file i; "" for an index without an entry.
const char* GetSLIFFilePath(int i);
// Name of SLIF file i without ".slif"; "" for an index without an entry.
const char* GetSLIFName(int i);
// Rebuilds the help text with the layout's name and the view mode's display name.
void SetGLMainMenu(const char* layoutName, const char* viewName);
