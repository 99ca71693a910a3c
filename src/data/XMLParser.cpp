// XMLParser: one-value elements. Conversions follow the standard formatted-input rules:
// leading blanks are skipped, so a blank after a comma is allowed and one before a comma
// ends a float list. Words are copied with a bound given by the caller.
#include "XMLParser.h"

#include <cstdio>
#include <cstring>

#include "XMLScanner.h"

static const char* NameOrNull(const char* s) { return s ? s : "(null)"; }

int XMLParseString(const char* tag, char* dest, int destSize) {
  if (!tag || !dest || destSize < 1) return 0;
  if (!GrabThisTag(tag, 1)) return 0;
  const Token* t = GrabNextToken();
  // The first word: skip blanks, then up to the next white space.
  const char* s = t->str;
  while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == '\v' || *s == '\f') s++;
  size_t len = 0;
  while (s[len] && s[len] != ' ' && s[len] != '\t' && s[len] != '\r' && s[len] != '\n' &&
         s[len] != '\v' && s[len] != '\f')
    len++;
  if (len == 0) {
    std::printf("XMLParseString() failed on input '%s' for tag '%s'. Could not read string.\n",
                t->str, tag);
    return 0;
  }
  if (len >= static_cast<size_t>(destSize)) {
    std::printf(
        "XMLParseString() failed on input '%s' for tag '%s'. String longer than %d characters.\n",
        t->str, tag, destSize - 1);
    return 0;
  }
  std::memcpy(dest, s, len);
  dest[len] = '\0';
  return GrabThisTag(tag, 0);
}

int XMLParseInt(const char* tag, int* dest) {
  if (!tag || !dest) return 0;
  if (!GrabThisTag(tag, 1)) return 0;
  const Token* t = GrabNextToken();
  if (std::sscanf(t->str, "%d", dest) != 1) {
    std::printf("XMLParseInt() failed on input '%s' for tag '%s'. Could not read integer.\n",
                t->str, tag);
    return 0;
  }
  return GrabThisTag(tag, 0);
}

int XMLParseFloats(const char* tag, float* dest, int count) {
  if (!dest) return 0;
  if (!GrabThisTag(tag, 1)) return 0;
  const Token* t = GrabNextToken();
  int read = 0;
  switch (count) {
    case 1: read = std::sscanf(t->str, "%f", &dest[0]); break;
    case 2: read = std::sscanf(t->str, "%f,%f", &dest[0], &dest[1]); break;
    case 3: read = std::sscanf(t->str, "%f,%f,%f", &dest[0], &dest[1], &dest[2]); break;
    case 4:
      read = std::sscanf(t->str, "%f,%f,%f,%f", &dest[0], &dest[1], &dest[2], &dest[3]);
      break;
    default: read = 0; break;
  }
  if (read < 0) read = 0;  // no input at all counts as no float read
  if (read != count) {
    std::printf(
        "XMLParseFloats() failed on input '%s' for tag '%s'. Expected %d floats but read %d "
        "instead.\n",
        t->str, NameOrNull(tag), count, read);
    return 0;
  }
  return GrabThisTag(tag, 0);
}
