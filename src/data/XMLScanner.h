// XMLScanner: groups the file feeder's characters into tokens with one token of look-ahead.
// One global token (gToken): numbers, string, tag, other and end-of-file tokens. Parsers are
// hand-made descents over tags: they peek with ReadNextToken / MatchThisTag and consume with
// GrabNextToken / GrabCheckNextToken / GrabThisTag. Not re-entrant.
#pragma once

#include <cstdint>

constexpr int TOKEN_STR_SIZE = 4096;  // 4095 characters and a zero
constexpr int TAG_NAME_BUF = 256;     // "<name>" / "</name>" with its zero

enum TokenType : int32_t {
  TOKEN_NUMBERS = 0,
  TOKEN_STRING = 1,
  TOKEN_TAG = 2,
  TOKEN_OTHER = 3,
  TOKEN_EOF = 4,
};

struct Token {
  char str[TOKEN_STR_SIZE];  // the token's text
  char* end;                 // write position while collecting
  int32_t type;              // TokenType
  float flt;                 // value of a numbers token, else 0
  int32_t num;               // integer value of a numbers token, else 0
  int32_t grabbed;           // 1: consumed, next read fetches a new token; 0: pending
};

extern Token gToken;
extern int gDebug;

// Resets the token (empty, values 0, consumed) and stores the debug flag.
void InitXMLScanner(int debug);
// Reads a fresh token into gToken; 0 at the end of the data (token left as it was).
int GrabToken();
// The next token without consuming it.
Token* ReadNextToken();
// The next token, consumed.
Token* GrabNextToken();
// Consumes the next token and checks its text (unless null) and type; prints on mismatch.
int GrabCheckNextToken(const char* str, int type);
// Consumes the next token, which must be <name> (open) or </name>; any tag for a null name.
int GrabThisTag(const char* name, int open);
// Whether the pending token is that tag (any tag for a null name); consumes nothing.
int MatchThisTag(const char* name, int open);
// 1 if the token has this type and, unless str is null, this text.
int MatchThisToken(const Token* token, const char* str, int type);
// Consumes tokens up to and including the tag whose full text is tag; 0 at end of data.
int SkipToThisTag(const char* tag);
// The token's text.
const char* TokenStr(const Token* token);

int AlphaChar(char c);
int DigitChar(char c);
int StringChar(char c);
int EqualStr(const char* a, const char* b);
// Consumes blanks and tabs; returns the next character without consuming it.
char ScanSpaces();
// The collecting loops of GrabToken; each returns the token type it ends with.
int GrabTagToken();
int GrabStringToken();
int GrabNumbersToken();
