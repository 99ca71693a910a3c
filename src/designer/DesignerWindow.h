// DesignerWindow: the model designer's window. One freeglut window; the model is drawn by the
// simulator's own code (its model reader into a vertex table, polygon-group drawing, texture
// manager and lighting) and the controls are Dear ImGui panels over it. Called by the
// designer's entry point when the command line asks for no batch work.
#pragma once
#include <vector>

#include "DesignFile.h"

// Opens the window on the design file (a new design when path is null or "") and runs until
// the user quits; the overrides start the parameters' sliders. Returns the exit status.
int DesignerWindowRun(int argc, char** argv, const char* path,
                      const std::vector<DesignOverride>& overrides);
