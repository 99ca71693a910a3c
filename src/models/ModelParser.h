// ModelParser: reads a PolygonGeometry file (the scanner already attached to it) into a
// vertex table: one polygon group and one model entry per polygon list, each entry carrying
// the running group and object transforms of that moment.
#pragma once

#include <cstdint>

struct ModelEntry {
  int32_t group;                    // polygon group id in the vertex table
  int32_t file;                     // the caller's file number
  float xTran, yTran, zTran;        // object translation
  float xAng, yAng, zAng;           // object angles, degrees
  float scale;                      // object scale, uniform
  float gxTran, gyTran, gzTran;     // group translation
  float gxAng, gyAng, gzAng;        // group angles, degrees
  float gxScale, gyScale, gzScale;  // group scale
};

// Reads the file into table; entries[*count] onward receive the polygon lists read, never
// past maxEntries (a "WARNING:" line, then 0, when a list finds the array full). Returns 1
// when the closing PolygonGeometry tag was reached, 0 on any failure; entries completed
// before a failure stay, and *count counts them.
int ParsePolygonGeometry(uint32_t table, ModelEntry* entries, int* count, int maxEntries,
                         int fileNum);
