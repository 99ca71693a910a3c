// Collects what the simulator's modules print to standard output between Begin and End, so a
// tool can report it in its own words. Shared by the tools (header only).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

struct StdoutCapture {
  int saved = -1;
  FILE* file = nullptr;

  void Begin() {
    std::fflush(stdout);
    file = std::tmpfile();
    saved = dup(1);
    if (file) dup2(fileno(file), 1);
  }
  std::string End() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    if (!file) return text;
    std::rewind(file);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), file)) > 0) text.append(buf, n);
    std::fclose(file);
    return text;
  }
};
