// XMLScanner: tokens over the file feeder, one token of look-ahead.
// Token types are decided by the first character after blanks and tabs. A token's text is
// bounded to 4095 characters: a longer one is consumed whole, kept cut, and reported with a
// "WARNING:" line. O(1) per character; nothing allocated.
#include "XMLScanner.h"

#include <cstdio>
#include <cstring>

#include "FileFeeder.h"

Token gToken;
int gDebug = 0;

static int gTokenCut = 0;  // the token being collected did not fit

void InitXMLScanner(int debug) {
  gDebug = debug;
  gToken.str[0] = '\0';
  gToken.end = gToken.str;
  gToken.flt = 0.0f;
  gToken.num = 0;
  gToken.grabbed = 1;
}

int AlphaChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
int DigitChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }
int StringChar(char c) { return AlphaChar(c) || c == '-' || c == ':'; }

int EqualStr(const char* a, const char* b) {
  if (!a || !b) return 0;
  return std::strcmp(a, b) == 0;
}

char ScanSpaces() {
  char c = ReadNextChar();
  while (c == ' ' || c == '\t') {
    ScanNextChar();
    c = ReadNextChar();
  }
  return c;
}

// Appends one consumed character to the token text, within its bound.
static void TokenAppend(char c) {
  if (gToken.end < gToken.str + TOKEN_STR_SIZE - 1) {
    *gToken.end++ = c;
  } else {
    gTokenCut = 1;
  }
}

// Collects characters until the next "<" (or the end of the data).
static int CollectUntilTag(int type) {
  for (;;) {
    const char c = ReadNextChar();
    if (c == '\0') return TOKEN_OTHER;
    if (c == '<') return type;
    TokenAppend(ScanNextChar());
  }
}

int GrabStringToken() { return CollectUntilTag(TOKEN_STRING); }
int GrabNumbersToken() { return CollectUntilTag(TOKEN_NUMBERS); }

int GrabTagToken() {
  for (;;) {
    const char c = ReadNextChar();
    if (c == '\0') return TOKEN_OTHER;
    TokenAppend(ScanNextChar());
    if (c == '>') return TOKEN_TAG;
  }
}

int GrabToken() {
  gToken.end = gToken.str;
  gTokenCut = 0;
  const char c = ScanSpaces();
  if (c == '\0') return 0;
  int type;
  if (AlphaChar(c)) {
    type = GrabStringToken();
  } else if (DigitChar(c)) {
    type = GrabNumbersToken();
  } else if (c == '<') {
    type = GrabTagToken();
  } else {
    TokenAppend(ScanNextChar());
    type = TOKEN_OTHER;
  }
  *gToken.end = '\0';
  gToken.type = type;
  if (gTokenCut) {
    std::printf("WARNING: XML token longer than %d characters was cut: '%.40s...'\n",
                TOKEN_STR_SIZE - 1, gToken.str);
  }
  if (type != TOKEN_NUMBERS) {
    gToken.flt = 0.0f;
    gToken.num = 0;
  } else {
    // Each conversion reads the leading number and leaves its field alone otherwise.
    std::sscanf(gToken.str, "%f", &gToken.flt);
    std::sscanf(gToken.str, "%d", &gToken.num);
  }
  return 1;
}

// Fetches a token if the current one was consumed; the end of the data is the end token.
static void FetchIfGrabbed() {
  if (gToken.grabbed != 1) return;
  if (!GrabToken()) {
    std::snprintf(gToken.str, sizeof(gToken.str), "%s", "End of file");
    gToken.type = TOKEN_EOF;
  }
}

Token* ReadNextToken() {
  FetchIfGrabbed();
  gToken.grabbed = 0;
  return &gToken;
}

Token* GrabNextToken() {
  FetchIfGrabbed();
  gToken.grabbed = 1;
  return &gToken;
}

int GrabCheckNextToken(const char* str, int type) {
  const Token* t = GrabNextToken();
  if (str) {
    if (std::strcmp(t->str, str) != 0 || t->type != type) {
      std::printf("Expected token type=%1d and str='%s', but got str='%s'\n", type, str, t->str);
      std::printf("GrabCheckNextToken('%s, %1d') failed.\n", str, type);
      return 0;
    }
    return 1;
  }
  if (t->type == type) return 1;
  std::printf("Expected token type=%1d, but got type=%1d and str='%s'\n", type, t->type, t->str);
  std::printf("GrabCheckNextToken('%s, %1d') failed.\n", "(null)", type);
  return 0;
}

// "<name>" or "</name>" into buf; 0 when the name does not fit the tag buffer.
static int BuildTagText(char* buf, const char* name, int open) {
  const int len = std::snprintf(buf, TAG_NAME_BUF, open ? "<%s>" : "</%s>", name);
  return len >= 0 && len < TAG_NAME_BUF;
}

int GrabThisTag(const char* name, int open) {
  if (!name) return GrabCheckNextToken(nullptr, TOKEN_TAG);
  char tag[TAG_NAME_BUF];
  if (!BuildTagText(tag, name, open)) {
    GrabNextToken();
    std::printf("ERROR: GrabThisTag() tag name too long: '%.40s...'\n", name);
    return 0;
  }
  return GrabCheckNextToken(tag, TOKEN_TAG);
}

int MatchThisTag(const char* name, int open) {
  const Token* t = ReadNextToken();
  if (t->type != TOKEN_TAG) return 0;
  if (!name) return 1;
  char tag[TAG_NAME_BUF];
  if (!BuildTagText(tag, name, open)) return 0;
  return std::strcmp(t->str, tag) == 0;
}

int MatchThisToken(const Token* token, const char* str, int type) {
  if (!token) return 0;
  if (token->type != type) return 0;
  return !str || std::strcmp(token->str, str) == 0;
}

int SkipToThisTag(const char* tag) {
  const Token* t = ReadNextToken();
  while (t->type != TOKEN_EOF) {
    if (t->type == TOKEN_TAG && tag && std::strcmp(t->str, tag) == 0) {
      GrabNextToken();
      return 1;
    }
    GrabNextToken();
    t = ReadNextToken();
  }
  std::printf("SkipToThisTag('%s') failed.\n", tag ? tag : "(null)");
  return 0;
}

const char* TokenStr(const Token* token) { return token ? token->str : ""; }
