// Drives the scanner and the value parsers over arbitrary bytes the way the file parsers do:
// peek at the next token, parse the element it opens with one of the value readers, skip to
// tags, or take tokens one by one. The first byte chooses the mix. The scanner and the value
// readers keep no tables, so no input reaches a deliberate stop of the program.
#include "FuzzXML.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "FileFeeder.h"
#include "XMLParser.h"
#include "XMLScanner.h"

// The name inside a pending "<name>" or "</name>" tag token, cut to the buffer.
static void TagNameOf(const Token* t, char* name, size_t size) {
  const char* s = t->str;
  if (*s == '<') s++;
  if (*s == '/') s++;
  size_t n = 0;
  while (s[n] && s[n] != '>' && n + 1 < size) n++;
  std::memcpy(name, s, n);
  name[n] = '\0';
}

int FuzzXMLData(const uint8_t* data, size_t size) {
  std::vector<char> copy(data, data + size);
  copy.push_back('\0');
  FILE* f = size > 0 ? fmemopen(copy.data(), size, "r") : nullptr;
  InitFileFeeder(f);
  InitXMLScanner(0);
  const unsigned mix = size > 0 ? data[0] : 0;
  int tokens = 0;
  char name[300];
  char word[16];
  float floats[4];
  int value = 0;
  for (int step = 0; step < 20000; step++) {
    const Token* t = ReadNextToken();
    if (t->type == TOKEN_EOF) break;
    tokens++;
    switch ((mix + step) % 8) {
      case 0:
      case 1:
        if (MatchThisTag(nullptr, 1)) {
          TagNameOf(t, name, sizeof(name));
          XMLParseFloats(name, floats, 1 + step % 5);
        } else {
          GrabNextToken();
        }
        break;
      case 2:
        if (MatchThisTag(nullptr, 1)) {
          TagNameOf(t, name, sizeof(name));
          XMLParseInt(name, &value);
        } else {
          GrabCheckNextToken(nullptr, TOKEN_NUMBERS);
        }
        break;
      case 3:
        if (MatchThisTag(nullptr, 1)) {
          TagNameOf(t, name, sizeof(name));
          XMLParseString(name, word, sizeof(word));
        } else {
          GrabCheckNextToken("x", TOKEN_STRING);
        }
        break;
      case 4: XMLParseFloats(nullptr, floats, 3); break;
      case 5:
        TagNameOf(t, name, sizeof(name));
        GrabThisTag(name, step & 1);
        break;
      case 6: SkipToThisTag("<Config>"); break;
      default: GrabToken(); break;
    }
  }
  if (f) std::fclose(f);
  InitFileFeeder(nullptr);
  return tokens;
}
