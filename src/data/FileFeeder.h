// FileFeeder: hands out the characters of an open file, read in chunks of 99 bytes.
// One global instance (gLine); the loader opens and closes the file. Line feeds are dropped,
// so text on both sides of a line break is joined; a zero byte ends its chunk.
#pragma once

#include <cstdio>

constexpr int LINE_BUF_SIZE = 100;

struct LineBuffer {
  FILE* file;               // the stream being read (not owned); null: no data
  char buf[LINE_BUF_SIZE];  // up to 99 characters and a terminating zero
  char* next;               // next character not yet consumed
};

extern LineBuffer gLine;

// Attaches an open stream; the first character request reads the first chunk.
void InitFileFeeder(FILE* file);
// Reads up to 99 bytes into the buffer; 1 if any byte was read, 0 otherwise.
int ReadNextChunk();
// The next character without consuming it; 0 at the end of the data.
char ReadNextChar();
// The next character, consumed; 0 at the end of the data.
char ScanNextChar();
