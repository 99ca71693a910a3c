// Runs the real program as a user would: a copy of the binary beside a library folder in a
// temporary folder, started under the test's X display, its standard output collected, its
// screen captured and measured.
#pragma once

#include <string>
#include <vector>

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // row after row from the top

  bool Valid() const { return width > 0 && height > 0; }
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  // Share of pixels in the rectangle that are within tol of the colour on every channel.
  double ShareNear(int x0, int y0, int x1, int y1, int r, int g, int b, int tol) const;
  // Number of distinct colours (quantised to 4 bits per channel) in the rectangle.
  int ColourCount(int x0, int y0, int x1, int y1) const;
};

struct RunResult {
  bool exited = false;  // the program ended by itself within the time given
  int status = -1;      // its exit status when it did
  std::string out;      // its standard output
  Screenshot shot;      // the screen after the wait, when it was still running
};

// A fresh folder holding a copy of the program; returns its path, ending with "/".
std::string E2EMakeInstall();
// Copies the repository's library into install + "Ferrovane-Library/".
void E2ECopyShippedLibrary(const std::string& install);
// Starts install + "Ferrovane", waits up to seconds (returns early when it exits), captures
// the screen if it still runs, then ends it.
RunResult E2ERun(const std::string& install, double seconds);
