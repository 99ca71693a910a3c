// A generated track plan for the benchmarks: random walks of straights and curves over a
// 50,000-unit table (about 5.5 segments a piece) and a terrain of grid x grid points, written
// to a temporary file whose path is returned.
#pragma once

#include <string>

std::string WriteGeneratedSLIF(int pieces, int grid);
