// The track plan reader over arbitrary bytes, through EndTrackLayout, the terrain and the
// track geometry. Terrains are kept small enough for the scenery's vertex tables: a plan
// whose row and column counts would stop the program on purpose is not run.
#include "FuzzSLIF.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SLIFParser.h"
#include "SceneryMngr.h"
#include "TrackMngr.h"
#include "VertexMngr.h"
#include "XMLScanner.h"

// The largest value of any <tag>N element in the text (0 when none).
static long long LargestValueOf(const std::string& text, const char* tag) {
  long long best = 0;
  const std::string open = std::string("<") + tag + ">";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const char* p = text.c_str() + at + open.size();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') p++;
    const long long v = std::strtoll(p, nullptr, 10);
    const long long mag = v < 0 ? -v : v;
    if (mag > best) best = mag;
  }
  return best;
}

int FuzzSLIFData(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const long long rows = LargestValueOf(text, "RowCount");
  const long long cols = LargestValueOf(text, "ColumnCount");
  if (rows > 200 || cols > 200) return -1;
  InitVertexMngr();
  InitTrackMngr(0);
  InitSceneryMngr(3, 4, 5);
  InitSLIFParser();
  std::vector<char> copy(data, data + size);
  copy.push_back('\0');
  FILE* f = size > 0 ? fmemopen(copy.data(), size, "r") : nullptr;
  const int ok = ParseSLIFLayout(3, 4, 5, f);
  if (f) std::fclose(f);
  if (ok) DefineTrackGeometry();
  return ok;
}
