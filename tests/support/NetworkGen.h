// Generated track networks for tests and benchmarks: random walks of straights, curves and
// turnouts, with end gaps near every joining tolerance, doubled-back pieces and crossings.
// Deterministic for a seed. Pieces go through the track module's own calls.
#pragma once

#include <cstdint>

struct NetworkGenOptions {
  int sections;  // pieces to add (turnouts count their components)
  uint32_t seed;
  int jitter;           // 1: end gaps drawn from 0 .. 45 around the tolerances
  int turnouts;         // 1: some pieces are turnouts (straight + diverging curve)
  int oddPieces;        // 1: doubled-back pieces and crossings
  float curveSweepMax;  // largest curve sweep in degrees
};

// Adds the pieces (InitTrackMngr and EndTrackLayout are the caller's). Returns the count of
// sections added.
int GenerateNetwork(const NetworkGenOptions* opt);
