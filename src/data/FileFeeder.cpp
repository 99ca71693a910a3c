// FileFeeder: characters of the open file, one at a time, from a 99-byte chunk buffer.
// Cost: O(1) per character; nothing allocated.
#include "FileFeeder.h"

LineBuffer gLine = {nullptr, {0}, gLine.buf};

void InitFileFeeder(FILE* file) {
  gLine.file = file;
  gLine.buf[0] = '\0';
  gLine.next = gLine.buf;
}

int ReadNextChunk() {
  gLine.next = gLine.buf;
  gLine.buf[0] = '\0';
  if (!gLine.file) return 0;
  const size_t n = std::fread(gLine.buf, 1, LINE_BUF_SIZE - 1, gLine.file);
  gLine.buf[n] = '\0';
  return n > 0 ? 1 : 0;
}

// Skips line feeds and refills the buffer at its end; 0 when no data is left.
static char PeekChar() {
  for (;;) {
    const char c = *gLine.next;
    if (c == '\n') {
      gLine.next++;
      continue;
    }
    if (c != '\0') return c;
    if (!ReadNextChunk()) return '\0';
  }
}

char ReadNextChar() { return PeekChar(); }

char ScanNextChar() {
  const char c = PeekChar();
  if (c != '\0') gLine.next++;
  return c;
}
