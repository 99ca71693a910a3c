// SLIFParser: reads a track plan in the SLIF format in one pass and hands every piece to the
// track network, junctions to turnouts, and the terrain to the scenery grid; at the closing
// root tag it finishes the network. Elements it does not know are skipped token by token.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int FLEX_POINT_MAX = 1000;

// Nothing is kept from one file to the next; present for the module start-up order.
void InitSLIFParser();
// Reads the open file; the terrain is built into tables vtA, vtB, vtC. 1 on success.
int ParseSLIFLayout(uint32_t vtA, uint32_t vtB, uint32_t vtC, FILE* file);
int ParseTrack();
int ParseSection(int trackID, int inJunction);
int ParseFlex(int trackID);
int ParseJunction();
int ParseTerrain(uint32_t vtA, uint32_t vtB, uint32_t vtC, float width, float height);
