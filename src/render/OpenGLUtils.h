// OpenGLUtils: builders that turn a few numbers into polygons and polygon groups of a vertex
// table: track segment cross-sections, line strips, flag poles, quads, hexagons, hexagonal
// blocks, tubes and rods; and one immediate-mode routine for text at a point.
// Builders set the current vertex attributes as they go; attributes they do not set keep
// their last value.
#pragma once

#include <cstdint>

#include "MathUtils.h"

constexpr int RING_POINTS = 16;

// Track segment as one indexed triangle strip of the simple (7-point) profile.
void NewPolygonTrackSegmentSimple(uint32_t table, uint32_t tid, const Point3D* start,
                                  const Point3D* end, const Vector3D* crossStart,
                                  const Vector3D* crossEnd, float L, float W, float T, float S,
                                  float R, float E);
// Track segment as one indexed triangle strip of the detailed (18-point) profile.
void NewPolygonTrackSegmentDetailed(uint32_t table, uint32_t tid, const Point3D* start,
                                    const Point3D* end, const Vector3D* crossStart,
                                    const Vector3D* crossEnd, float L, float W, float T, float S,
                                    float R, float E);

// A line strip through the points; returns its polygon id.
int32_t NewLine(uint32_t table, const Point3D* points, int count, const float* clr);
// A group of the line strip and a point at its last point; returns the group id.
int32_t NewFlagPole(uint32_t table, const Point3D* points, int count, const float* clr);
// Draws a flag pole group with the given point size.
void DrawFlagPole(uint32_t table, int32_t group, int pointSize);
// A quad a-b-c-d (a-b and c-d opposite edges) with texture repeats s, t; returns its id.
int32_t NewPolygonQuad(uint32_t table, const Point3D* a, const Point3D* b, const Point3D* c,
                       const Point3D* d, uint32_t tid, const float* clr, float s, float t);
// A hexagon (p0, p1 lower corners, p2, p3 upper, p4 lower middle, p5 upper middle).
int32_t NewPolygonHex(uint32_t table, const Point3D* p0, const Point3D* p1, const Point3D* p2,
                      const Point3D* p3, const Point3D* p4, const Point3D* p5, uint32_t tid,
                      const float* clr);
// A prism along x with a hexagonal cross-section (box, roof ridge, floor dip); returns a group.
int32_t NewPolyGroupHexBlock(uint32_t table, uint32_t tidEnds, uint32_t tidSides, uint32_t tidTop,
                             const float* clrEnds, const float* clrSides, const float* clrTop,
                             float x0, float x1, float y0, float y1, float base, float eave,
                             float bottom, float ridge);
// A hollow tube along z; returns a group of its four strips.
int32_t NewPolyGroupTube(uint32_t table, uint32_t tidEnds, uint32_t tidSides, const float* clr,
                         float inner0, float inner1, float outer0, float outer1, float z0, float z1,
                         float s, float t);
// A solid rod along z with pointed or flat caps; returns a group of side and two caps.
int32_t NewPolyGroupRod(uint32_t table, uint32_t tidCaps, uint32_t tidSide, const float* clrCaps,
                        const float* clrSide, float r0, float r1, float z0, float z1, float tip0,
                        float tip1, float s, float t);
// Draws text with a GLUT bitmap font at a point.
void DrawStrAtPoint(const char* text, const Point3D* point, void* font);

// Frame savings: ways of drawing the same picture with fewer pixels filled and fewer calls.
// All are on by default; each can be switched off at run time, to compare the pictures and to
// measure what it saves. FERROVANE_FRAME_SAVINGS, read by FrameSavingsInit, holds one digit
// per saving in this order ("01101" leaves the first and the fourth off).
enum FrameSaving {
  SAVING_SKY_LAST,      // the sky dome after the opaque scene: covered sky fails the depth test
  SAVING_WATER_REGION,  // water drawn only over the part of the window where it can be seen
  SAVING_TEXT_CACHE,    // on-screen text drawn from an image made again only when it changes
  SAVING_OBJECT_CULL,   // smoke puffs outside the view volume skipped whole
  SAVING_HEAP_KEEP,     // memory the renderer frees each frame kept for the next frame
  FRAME_SAVING_CNT
};
void FrameSavingSet(int saving, int on);
int FrameSavingOn(int saving);
// Reads FERROVANE_FRAME_SAVINGS and applies every saving (the program's start).
void FrameSavingsInit();
