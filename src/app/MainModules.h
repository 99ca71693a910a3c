// MainModules: the routine that starts the simulator's modules, in their fixed order, before a
// layout is read. It lives in the core library (main.cpp, which holds main(), does not), so the
// program, ferrovane-check, the importer's read-back, the tests, the benchmarks and the fuzz
// targets all start the modules through it and no other copy of the order exists.
#pragma once

// Empties every module's tables before a layout is loaded, in the modules' fixed order;
// withModels 0 leaves out the layout models (ModelMngrInit).
void InitMyModules(int withModels = 1);
// Clear colour, material, light 0, enables, blend function and line settings: the frame's
// lighting, which the designer's window shares so its models are lit as a layout's.
void InitLighting();
// Places light 0 (a light from far above) in the current model-view coordinates.
void LightPlace();
