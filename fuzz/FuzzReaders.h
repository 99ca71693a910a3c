// Fuzz bodies of the binary and model readers, shared by the libFuzzer targets and the unit
// tests that replay their seed corpora.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads data as a raw texture file; returns 1 when it was accepted.
int FuzzRawTextureData(const uint8_t* data, size_t size);
// Reads data as a PolygonGeometry file into vertex table 1; returns the entries made, or -1
// when the model has more lists, polygons or vertices than the table holds (not read).
int FuzzPolygonGeometryData(const uint8_t* data, size_t size);
