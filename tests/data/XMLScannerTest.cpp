// XML scanner: token rules, look-ahead, tag checks with their messages, and the token bound.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FileFeeder.h"
#include "TestSupport.h"
#include "XMLScanner.h"

namespace {

// "type:text" of every token up to the end token.
std::vector<std::string> TokensOf(const std::string& text) {
  // Each call feeds its own text, so one row's leftovers do not reach the next.
  FeedText(text);
  std::vector<std::string> out;
  // The bound keeps a scanner that never delivers the end token from hanging the test; the surplus
  // tokens then make the comparison fail.
  for (int i = 0; i < 1000; i++) {
    const Token* t = GrabNextToken();
    if (t->type == TOKEN_EOF) break;
    // The text is copied because every call returns the same shared token, which the next read
    // overwrites. The number before the colon is the token type: 0 numbers, 1 string, 2 tag, 3
    // other. The end token, type 4, is not recorded.
    out.push_back(std::to_string(t->type) + ":" + t->str);
  }
  return out;
}

using Strings = std::vector<std::string>;

}  // namespace

// ---- Token rules -------------------------------------------------------------------------

struct TokenCase {
  const char* name;
  // A std::string rather than a char pointer, because one row contains a zero byte that would end
  // a C string early.
  std::string input;
  // Expected tokens in the "type:text" form that TokensOf builds, without the end token.
  Strings tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class TokenRules : public testing::TestWithParam<TokenCase> {};

// Comparing the complete list catches missing, extra and wrongly split tokens alike.
TEST_P(TokenRules, SplitsIntoTheseTokens) {
  EXPECT_EQ(TokensOf(GetParam().input), GetParam().tokens);
}

// The first character picks the type, and a value runs up to the next '<'; if the data ends first,
// its type becomes other, as with "<A>42". Line feeds vanish before tokens are formed, so
// "0.5\n0.25" joins into "0.50.25". In TagAcrossChunkEdge 95 blanks and "<Con" fill the first
// 99-byte chunk, and "fig>" comes from the second. In the last row 7 + 92 bytes fill one chunk, so
// "<C>" opens the next and is seen.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenRules,
    testing::Values(
        TokenCase{"NumbersElement", "<Width>12.5</Width>", {"2:<Width>", "0:12.5", "2:</Width>"}},
        TokenCase{"ListOfNumbersIsOneToken",
                  "<Position>10.5,20,0</Position>",
                  {"2:<Position>", "0:10.5,20,0", "2:</Position>"}},
        TokenCase{"StringKeepsInnerBlank",
                  "<Label>Main Line</Label>",
                  {"2:<Label>", "1:Main Line", "2:</Label>"}},
        TokenCase{"LeadingBlanksSkippedTrailingKept",
                  "<A> \t 12 \t</A> \t<B>",
                  {"2:<A>", "0:12 \t", "2:</A>", "2:<B>"}},
        TokenCase{"MinusStartsNumbers", "<A>-x</A>", {"2:<A>", "0:-x", "2:</A>"}},
        TokenCase{"XmlDeclarationIsOneTag",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config>",
                  {"2:<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "2:<Config>"}},
        TokenCase{"CommentIsOneTag", "<!-- a comment --><A>", {"2:<!-- a comment -->", "2:<A>"}},
        TokenCase{
            "CarriageReturnIsItsOwnToken", "<A>\r\n<B>\r\n", {"2:<A>", "3:\r", "2:<B>", "3:\r"}},
        TokenCase{"CarriageReturnInsideValueKept", "<A>12\r\n</A>", {"2:<A>", "0:12\r", "2:</A>"}},
        TokenCase{"LineFeedJoinsValue", "<W>0.5\n0.25</W>", {"2:<W>", "0:0.50.25", "2:</W>"}},
        TokenCase{
            "BlankBeforeLineFeedSeparates", "<W>0.5 \n0.25</W>", {"2:<W>", "0:0.5 0.25", "2:</W>"}},
        TokenCase{"LineFeedInsideTagRemoved", "<Con\nfig>", {"2:<Config>"}},
        TokenCase{"OtherIsOneCharacter", "<A>#x</A>", {"2:<A>", "3:#", "1:x", "2:</A>"}},
        TokenCase{"DotIsOther", "<A>.5</A>", {"2:<A>", "3:.", "0:5", "2:</A>"}},
        TokenCase{"TagEndsAtFirstClosingBracket", "<A>>", {"2:<A>", "3:>"}},
        TokenCase{"TextToEndOfDataIsOther", "no tags at all", {"3:no tags at all"}},
        TokenCase{"NumbersToEndOfDataIsOther", "<A>42", {"2:<A>", "3:42"}},
        TokenCase{"UnfinishedTagIsOther", "<A><Open", {"2:<A>", "3:<Open"}},
        TokenCase{"BlanksOnly", " \t \t", {}},
        TokenCase{"TagAcrossChunkEdge", std::string(95, ' ') + "<Config>", {"2:<Config>"}},
        // A zero byte ends its 99-byte chunk: "<B>" after it is never seen.
        TokenCase{"ZeroByteHidesRestOfChunk",
                  std::string("<A>\0<B>", 7) + std::string(92, ' ') + "<C>",
                  {"2:<A>", "2:<C>"}}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

struct ValueCase {
  const char* name;
  const char* value;  // the text between <V> and </V>
  int type;
  // Expected float value; 99.5 here means that the conversion must leave the field alone.
  float flt;
  // Expected integer value; 99 likewise means unchanged.
  int num;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class TokenValues : public testing::TestWithParam<ValueCase> {};

// flt and num are set to 99.5 / 99 before the value token is read, so a conversion that does
// not apply shows as an unchanged field.
TEST_P(TokenValues, ConvertsTheLeadingNumber) {
  const ValueCase& c = GetParam();
  FeedText(std::string("<V>") + c.value + "</V>");
  // The opening tag must be taken before the markers are set, because reading a tag zeroes both
  // number fields and would wipe them out.
  ASSERT_EQ(GrabNextToken()->type, TOKEN_TAG);
  gToken.flt = 99.5f;
  gToken.num = 99;
  const Token* t = GrabNextToken();
  // The text stays complete even when just its first number is converted, so list parsers can
  // still read the rest from it.
  EXPECT_STREQ(t->str, c.value);
  EXPECT_EQ(t->type, c.type);
  EXPECT_FLOAT_EQ(t->flt, c.flt);
  EXPECT_EQ(t->num, c.num);
}

// The two fields are converted independently from the same text. "1e3" gives 1000 as a float but 1
// as an integer, which stops at the 'e'. "-.5" gives -0.5 while the integer finds no digit and
// keeps its old 99. For a lone "-" both keep their old values even though the type is numbers, so
// a numbers token alone does not prove that a fresh value was stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenValues,
    testing::Values(ValueCase{"Decimal", "12.75", TOKEN_NUMBERS, 12.75f, 12},
                    ValueCase{"Negative", "-12", TOKEN_NUMBERS, -12.0f, -12},
                    ValueCase{"NegativeDecimal", "-3.5", TOKEN_NUMBERS, -3.5f, -3},
                    ValueCase{"List", "10.5,20,0", TOKEN_NUMBERS, 10.5f, 10},
                    ValueCase{"Exponent", "1e3", TOKEN_NUMBERS, 1000.0f, 1},
                    ValueCase{"LoneMinusLeavesBoth", "-", TOKEN_NUMBERS, 99.5f, 99},
                    ValueCase{"MinusPointLeavesNum", "-.5", TOKEN_NUMBERS, -0.5f, 99},
                    ValueCase{"StringZeroesBoth", "Main", TOKEN_STRING, 0.0f, 0},
                    ValueCase{"OtherZeroesBoth", "#", TOKEN_OTHER, 0.0f, 0}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(XMLScanner, TagTokenZeroesNumbers) {
  FeedText("<A>7.5</A>");
  GrabNextToken();
  // Confirms that the field was nonzero before the closing tag is read; without this the zero
  // below would prove nothing.
  EXPECT_FLOAT_EQ(GrabNextToken()->flt, 7.5f);
  const Token* t = GrabNextToken();
  EXPECT_EQ(t->type, TOKEN_TAG);
  EXPECT_EQ(t->flt, 0.0f);
  EXPECT_EQ(t->num, 0);
}

// ---- End of data and look-ahead ----------------------------------------------------------

TEST(XMLScanner, EmptyInputGivesEndTokenOnEveryRead) {
  // The end is a lasting state: peeking and taking can be repeated, and each returns the same end
  // token. Callers can therefore keep reading without first testing for the end.
  FeedText("");
  for (int i = 0; i < 3; i++) {
    const Token* peek = ReadNextToken();
    EXPECT_EQ(peek->type, TOKEN_EOF);
    EXPECT_STREQ(peek->str, "End of file");
    const Token* take = GrabNextToken();
    EXPECT_EQ(take->type, TOKEN_EOF);
    EXPECT_STREQ(take->str, "End of file");
  }
}

TEST(XMLScanner, NoStreamGivesEndToken) {
  // Sets up the feeder and scanner directly to pass a null stream, which has to behave like empty
  // input.
  InitFileFeeder(nullptr);
  InitXMLScanner(0);
  EXPECT_EQ(GrabNextToken()->type, TOKEN_EOF);
  // The end token is written into the shared gToken as well, not just returned.
  EXPECT_STREQ(gToken.str, "End of file");
}

TEST(XMLScanner, EndTokenFollowsTheLastTokenAndLeavesNumbers) {
  FeedText("<A>");
  EXPECT_STREQ(GrabNextToken()->str, "<A>");
  // Markers set after the last real token. The end token must leave them in place, unlike a tag,
  // string or other token, which zeroes them, so the number fields mean nothing once the type is
  // TOKEN_EOF.
  gToken.flt = 4.5f;
  gToken.num = 4;
  for (int i = 0; i < 2; i++) {
    const Token* t = GrabNextToken();
    EXPECT_EQ(t->type, TOKEN_EOF);
    EXPECT_STREQ(t->str, "End of file");
    EXPECT_EQ(t->flt, 4.5f);
    EXPECT_EQ(t->num, 4);
  }
}

TEST(XMLScanner, GrabTokenAtEndReturnsZeroAndKeepsToken) {
  FeedText("<A>");
  // GrabToken is the lower-level read: it reports success as 1 or 0 and fills gToken. At the end
  // of data it returns 0 and leaves the old token standing, whereas GrabNextToken replaces it with
  // the end token. Code that calls it directly must check the result, or it will handle the last
  // token twice.
  ASSERT_EQ(GrabToken(), 1);
  EXPECT_STREQ(gToken.str, "<A>");
  EXPECT_EQ(GrabToken(), 0);
  EXPECT_STREQ(gToken.str, "<A>");
  EXPECT_EQ(gToken.type, TOKEN_TAG);
}

TEST(XMLScanner, ReadTwiceThenGrabReturnTheSameToken) {
  FeedText("<A><B>");
  const Token* r1 = ReadNextToken();
  EXPECT_STREQ(r1->str, "<A>");
  // A grabbed value of 0 marks the token as pending: it has been scanned, but nobody has taken it
  // yet.
  EXPECT_EQ(gToken.grabbed, 0);
  const Token* r2 = ReadNextToken();
  // Equal pointers show that peeking hands out one shared object. A caller that needs the text
  // beyond the next read has to copy it.
  EXPECT_EQ(r2, r1);
  EXPECT_STREQ(r2->str, "<A>");
  const Token* g = GrabNextToken();
  EXPECT_EQ(g, r1);
  EXPECT_STREQ(g->str, "<A>");
  EXPECT_EQ(gToken.grabbed, 1);
  // Once the token has been taken, a peek scans the next one; until then it repeats the pending
  // one.
  EXPECT_STREQ(ReadNextToken()->str, "<B>");
  EXPECT_STREQ(GrabNextToken()->str, "<B>");
  EXPECT_EQ(GrabNextToken()->type, TOKEN_EOF);
}

TEST(XMLScanner, GrabTokenReplacesThePendingToken) {
  FeedText("<A><B><C>");
  EXPECT_STREQ(ReadNextToken()->str, "<A>");
  ASSERT_EQ(GrabToken(), 1);  // discards the pending <A>; <B> becomes pending
  EXPECT_EQ(gToken.grabbed, 0);
  // The replacement is still pending, so peeking returns <B> without scanning on to <C>.
  EXPECT_STREQ(ReadNextToken()->str, "<B>");
  EXPECT_STREQ(GrabNextToken()->str, "<B>");
  EXPECT_STREQ(GrabNextToken()->str, "<C>");
}

TEST(XMLScanner, InitResetsTokenButNotItsType) {
  // Leaves a numbers token with value 5 in gToken, so that each field the reset touches visibly
  // changes.
  FeedText("<A>5</A>");
  GrabNextToken();
  GrabNextToken();
  ASSERT_EQ(gToken.type, TOKEN_NUMBERS);
  ASSERT_EQ(gToken.num, 5);
  InitXMLScanner(3);
  EXPECT_EQ(gDebug, 3);
  EXPECT_STREQ(gToken.str, "");
  EXPECT_EQ(gToken.flt, 0.0f);
  EXPECT_EQ(gToken.num, 0);
  // A value of 1 means that nothing is pending, so the first peek after a reset scans new input
  // instead of returning the emptied token.
  EXPECT_EQ(gToken.grabbed, 1);
  // The type survives the reset. It becomes meaningful again with the next read, so it should not
  // be tested directly after InitXMLScanner.
  EXPECT_EQ(gToken.type, TOKEN_NUMBERS);
  // Puts the global debug level back to 0, so that level 3 does not carry over to tests that run
  // later in the same process.
  InitXMLScanner(0);
  EXPECT_EQ(gDebug, 0);
}

// ---- Checked reads and their messages ----------------------------------------------------

struct CheckCase {
  const char* name;
  const char* input;
  int skip;         // tokens taken before the check
  // With null the text is not compared and the type alone decides; messages then show it as
  // '(null)'.
  const char* str;  // expected text or null
  int type;
  int ret;
  const char* out;   // the whole output
  // Proves that the checked token was consumed whether or not it matched.
  const char* next;  // text of the token after the checked one
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class GrabCheck : public testing::TestWithParam<CheckCase> {};

// Moves to the token of interest, runs the check under capture and then reads one more token to
// find the position.
TEST_P(GrabCheck, ChecksAndConsumes) {
  const CheckCase& c = GetParam();
  FeedText(c.input);
  // The skipped tokens are taken before capture starts, so the recorded output belongs to the
  // check alone.
  for (int i = 0; i < c.skip; i++) GrabNextToken();
  CaptureStdoutBegin();
  const int ret = GrabCheckNextToken(c.str, c.type);
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(ret, c.ret);
  EXPECT_EQ(out, c.out);
  EXPECT_STREQ(GrabNextToken()->str, c.next);
}

// A failed check prints two lines: what was expected, then the failing call. When a text was
// given, the first line omits the type found, so TextEqualTypeDiffers prints 'Main' on both sides
// although the types differ. Without a text the found type is printed. At the end of data the
// check fails normally, with 'End of file' as the text found.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrabCheck,
    testing::Values(CheckCase{"TextMatches", "<A><B>", 0, "<A>", TOKEN_TAG, 1, "", "<B>"},
                    CheckCase{"TextDiffers", "<B><C>", 0, "<A>", TOKEN_TAG, 0,
                              "Expected token type=2 and str='<A>', but got str='<B>'\n"
                              "GrabCheckNextToken('<A>, 2') failed.\n",
                              "<C>"},
                    CheckCase{"TextEqualTypeDiffers", "<V>Main</V>", 1, "Main", TOKEN_NUMBERS, 0,
                              "Expected token type=0 and str='Main', but got str='Main'\n"
                              "GrabCheckNextToken('Main, 0') failed.\n",
                              "</V>"},
                    CheckCase{"TextAtEnd", "", 0, "</A>", TOKEN_TAG, 0,
                              "Expected token type=2 and str='</A>', but got str='End of file'\n"
                              "GrabCheckNextToken('</A>, 2') failed.\n",
                              "End of file"},
                    CheckCase{"NoTextTypeMatches", "<V>12</V>", 1, nullptr, TOKEN_NUMBERS, 1, "",
                              "</V>"},
                    CheckCase{"NoTextTypeDiffers", "<B><C>", 0, nullptr, TOKEN_NUMBERS, 0,
                              "Expected token type=0, but got type=2 and str='<B>'\n"
                              "GrabCheckNextToken('(null), 0') failed.\n",
                              "<C>"},
                    CheckCase{"NoTextAtEnd", "", 0, nullptr, TOKEN_STRING, 0,
                              "Expected token type=1, but got type=4 and str='End of file'\n"
                              "GrabCheckNextToken('(null), 1') failed.\n",
                              "End of file"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

struct TagCase {
  const char* name;
  const char* input;
  const char* tag;  // tag name or null
  // Nonzero asks for <name> and 0 for </name>. With a null tag it does not restrict the form:
  // AnyCloseTag passes 1 and still accepts </Anything>.
  int open;
  int ret;
  const char* out;
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class GrabTag : public testing::TestWithParam<TagCase> {};

// The appended <Next> shows that exactly one token is consumed, on success and on failure.
TEST_P(GrabTag, TakesTheTag) {
  const TagCase& c = GetParam();
  FeedText(std::string(c.input) + "<Next>");
  CaptureStdoutBegin();
  const int ret = GrabThisTag(c.tag, c.open);
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(ret, c.ret);
  EXPECT_EQ(out, c.out);
  EXPECT_STREQ(GrabNextToken()->str, "<Next>");  // consumed whether it matched or not
}

// The whole tag text has to be equal, so "Width" does not accept <Widths>. With a null name any
// token of type 2 will do, and just a different type, such as the string "Main", fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrabTag,
    testing::Values(TagCase{"Open", "<Width>", "Width", 1, 1, ""},
                    TagCase{"Close", "</Width>", "Width", 0, 1, ""},
                    TagCase{"CloseWanted", "<Width>", "Width", 0, 0,
                            "Expected token type=2 and str='</Width>', but got str='<Width>'\n"
                            "GrabCheckNextToken('</Width>, 2') failed.\n"},
                    TagCase{"OpenWanted", "</Width>", "Width", 1, 0,
                            "Expected token type=2 and str='<Width>', but got str='</Width>'\n"
                            "GrabCheckNextToken('<Width>, 2') failed.\n"},
                    TagCase{"OtherName", "<Widths>", "Width", 1, 0,
                            "Expected token type=2 and str='<Width>', but got str='<Widths>'\n"
                            "GrabCheckNextToken('<Width>, 2') failed.\n"},
                    TagCase{"AnyOpenTag", "<Anything>", nullptr, 1, 1, ""},
                    TagCase{"AnyCloseTag", "</Anything>", nullptr, 1, 1, ""},
                    TagCase{"AnyTagButNotATag", "Main", nullptr, 1, 0,
                            "Expected token type=2, but got type=1 and str='Main'\n"
                            "GrabCheckNextToken('(null), 2') failed.\n"}),
    [](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

// "<name>" needs the name plus 3 bytes of the 256-byte tag buffer, "</name>" plus 4.
struct LongNameCase {
  const char* name;
  // Length of the generated name, without brackets or slash.
  int nameLen;
  int open;
  int ret;
};

void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.name; }

class LongTagName : public testing::TestWithParam<LongNameCase> {};

// Builds a tag with a name of the given length and expects both tag functions to agree on whether
// it can be checked.
TEST_P(LongTagName, FitsOrFailsWithError) {
  const LongNameCase& c = GetParam();
  const std::string name(c.nameLen, 'n');
  const std::string tag = (c.open ? "<" : "</") + name + ">";
  FeedText(tag + "<Next>");
  // Peeks first, so GrabThisTag below works on the same token. It runs outside the capture, which
  // leaves its output unchecked here.
  EXPECT_EQ(MatchThisTag(name.c_str(), c.open), c.ret);
  CaptureStdoutBegin();
  const int ret = GrabThisTag(name.c_str(), c.open);
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(ret, c.ret);
  if (c.ret) {
    EXPECT_EQ(out, "");
  } else {
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    EXPECT_EQ(out.rfind("ERROR:", 0), 0u) << out;
    // The first newline must be the last character, which means exactly one line. For empty output
    // both sides would wrap to npos and be equal, so it is the prefix test above that rules out
    // silence.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  }
  // The input token is consumed even when the expected tag did not fit the buffer, so the caller
  // stays in step with the input.
  EXPECT_STREQ(GrabNextToken()->str, "<Next>");
}

// The rows sit on both sides of the limit. An opening tag with 253 characters needs 253 + 3 = 256
// bytes and fits, while 254 needs 257. A closing tag has one more character, so its limit is one
// lower: 252 + 4 = 256 fits and 253 does not.
INSTANTIATE_TEST_SUITE_P(Cases, LongTagName,
                         testing::Values(LongNameCase{"OpenFits", 252, 1, 1},
                                         LongNameCase{"OpenLongestFits", 253, 1, 1},
                                         LongNameCase{"OpenTooLong", 254, 1, 0},
                                         LongNameCase{"CloseLongestFits", 252, 0, 1},
                                         LongNameCase{"CloseTooLong", 253, 0, 0},
                                         LongNameCase{"FarTooLong", 1000, 1, 0}),
                         [](const testing::TestParamInfo<LongNameCase>& info) {
                           return std::string(info.param.name);
                         });

struct MatchCase {
  const char* name;
  const char* input;
  const char* tag;
  int open;
  int ret;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MatchTag : public testing::TestWithParam<MatchCase> {};

// MatchThisTag is meant for looking ahead, so a mismatch is an ordinary answer and must print
// nothing.
TEST_P(MatchTag, LooksWithoutConsumingOrPrinting) {
  const MatchCase& c = GetParam();
  FeedText(c.input);
  // Copied into a string, because the pointer refers to the shared token that later reads
  // overwrite.
  const std::string first = ReadNextToken()->str;
  CaptureStdoutBegin();
  const int ret = MatchThisTag(c.tag, c.open);
  // Asking twice shows that the first call did not consume the token; otherwise the second would
  // look at the end token.
  const int again = MatchThisTag(c.tag, c.open);
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(ret, c.ret);
  EXPECT_EQ(again, c.ret);
  EXPECT_EQ(out, "");
  EXPECT_EQ(GrabNextToken()->str, first);
}

// With a null name opening and closing tags both match, so a caller that needs one form has to
// pass a name. At the end of data the peeked token has the end type, and the answer is simply 0.
INSTANTIATE_TEST_SUITE_P(Cases, MatchTag,
                         testing::Values(MatchCase{"Open", "<Width>", "Width", 1, 1},
                                         MatchCase{"OpenNotClose", "<Width>", "Width", 0, 0},
                                         MatchCase{"Close", "</Width>", "Width", 0, 1},
                                         MatchCase{"CloseNotOpen", "</Width>", "Width", 1, 0},
                                         MatchCase{"OtherName", "<Height>", "Width", 1, 0},
                                         MatchCase{"AnyTag", "<Height>", nullptr, 1, 1},
                                         MatchCase{"AnyCloseTag", "</Height>", nullptr, 1, 1},
                                         MatchCase{"StringIsNoTag", "Width", nullptr, 1, 0},
                                         MatchCase{"EndIsNoTag", "", nullptr, 1, 0}),
                         [](const testing::TestParamInfo<MatchCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(XMLScanner, MatchThisTokenComparesTypeAndOptionalText) {
  // A token built by hand, separate from gToken, shows that the comparison depends on its
  // arguments and needs no scanner input.
  Token t;
  snprintf(t.str, sizeof(t.str), "%s", "<Width>");
  t.type = TOKEN_TAG;
  EXPECT_EQ(MatchThisToken(&t, "<Width>", TOKEN_TAG), 1);
  EXPECT_EQ(MatchThisToken(&t, nullptr, TOKEN_TAG), 1);
  EXPECT_EQ(MatchThisToken(&t, "<Width>", TOKEN_STRING), 0);
  EXPECT_EQ(MatchThisToken(&t, nullptr, TOKEN_STRING), 0);
  EXPECT_EQ(MatchThisToken(&t, "<Height>", TOKEN_TAG), 0);
  // A prefix is not a match; the texts must be equal to the last character.
  EXPECT_EQ(MatchThisToken(&t, "<Width", TOKEN_TAG), 0);
  // A null token gives 0 instead of being dereferenced, even though the text is null as well.
  EXPECT_EQ(MatchThisToken(nullptr, nullptr, TOKEN_TAG), 0);
  EXPECT_STREQ(TokenStr(&t), "<Width>");
}

struct SkipCase {
  const char* name;
  const char* input;
  int ret;
  const char* out;
  // On success this is the token right after the tag; on failure it is the end token, because the
  // search has used up the input.
  const char* next;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class SkipToTag : public testing::TestWithParam<SkipCase> {};

// Uses one fixed target for all rows, so the rows vary just in what surrounds it.
TEST_P(SkipToTag, ConsumesThroughTheTag) {
  const SkipCase& c = GetParam();
  FeedText(c.input);
  CaptureStdoutBegin();
  const int ret = SkipToThisTag("<TrackConfig>");
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(ret, c.ret);
  EXPECT_EQ(out, c.out);
  EXPECT_STREQ(GrabNextToken()->str, c.next);
}

// Tokens of any type are passed over, including the '\r' after the declaration and the value 7.
// The comparison is exact, so neither </TrackConfig> nor <TrackConfigs> stops the search. A second
// <TrackConfig> stays unread after a hit. A failed search cannot be resumed or retried, since
// nothing is left to read.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkipToTag,
    testing::Values(
        SkipCase{"AfterDeclaration", "<?xml version=\"1.0\"?>\r\n<TrackConfig><Gauge>", 1, "",
                 "<Gauge>"},
        SkipCase{"FirstToken", "<TrackConfig><Gauge>", 1, "", "<Gauge>"},
        SkipCase{"PastOtherTokens", "junk 12<A>7</A><TrackConfig></TrackConfig>", 1, "",
                 "</TrackConfig>"},
        SkipCase{"StopsAtFirstOccurrence", "<TrackConfig><TrackConfig><X>", 1, "", "<TrackConfig>"},
        SkipCase{"CloseTagIsNotIt", "</TrackConfig><TrackConfigs>", 0,
                 "SkipToThisTag('<TrackConfig>') failed.\n", "End of file"},
        SkipCase{"EmptyInput", "", 0, "SkipToThisTag('<TrackConfig>') failed.\n", "End of file"}),
    [](const testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

TEST(XMLScanner, SkipToThisTagUsesAPendingToken) {
  FeedText("<TrackConfig><Gauge>");
  // Leaves <TrackConfig> pending. The search has to examine that token before scanning further; if
  // it dropped it, the tag would be missed and the search would run to the end.
  EXPECT_EQ(MatchThisTag("TrackConfig", 1), 1);
  EXPECT_EQ(SkipToThisTag("<TrackConfig>"), 1);
  EXPECT_STREQ(GrabNextToken()->str, "<Gauge>");
}

// ---- Character helpers -------------------------------------------------------------------

TEST(XMLScanner, CharacterClasses) {
  // The rows test the ASCII neighbours of each range: '@' and '[' around the capitals, '`' and '{'
  // around the small letters, '/' and ':' around the digits. The minus belongs to both the digit
  // and string classes, yet "-x" scans as numbers, so the digit class takes precedence. The point
  // is in no class, which is why ".5" splits into "." and "5", although a point inside a number is
  // kept.
  struct {
    char c;
    int alpha, digit, string;
  } cases[] = {
      {'A', 1, 0, 1}, {'Z', 1, 0, 1}, {'a', 1, 0, 1}, {'z', 1, 0, 1},  {'@', 0, 0, 0},
      {'[', 0, 0, 0}, {'`', 0, 0, 0}, {'{', 0, 0, 0}, {'0', 0, 1, 0},  {'9', 0, 1, 0},
      {'/', 0, 0, 0}, {':', 0, 0, 1}, {'-', 0, 1, 1}, {'+', 0, 0, 0},  {'.', 0, 0, 0},
      {'_', 0, 0, 0}, {' ', 0, 0, 0}, {'<', 0, 0, 0}, {'\0', 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Names the failing row by its code, since '\0' has no printable form.
    SCOPED_TRACE(std::string("char code ") + std::to_string(static_cast<int>(c.c)));
    // Both sides are reduced to true or false, so the helpers may return any nonzero value for
    // yes.
    EXPECT_EQ(AlphaChar(c.c) != 0, c.alpha != 0);
    EXPECT_EQ(DigitChar(c.c) != 0, c.digit != 0);
    EXPECT_EQ(StringChar(c.c) != 0, c.string != 0);
  }
}

TEST(XMLScanner, EqualStrAndScanSpaces) {
  EXPECT_TRUE(EqualStr("Width", "Width"));
  EXPECT_TRUE(EqualStr("", ""));
  EXPECT_FALSE(EqualStr("Width", "Widths"));
  EXPECT_FALSE(EqualStr("Width", "width"));

  FeedText(" \t \tx");
  EXPECT_EQ(ScanSpaces(), 'x');
  // ScanSpaces returns the first character that is not skipped but leaves it in the input, so
  // reading the next character gives the same 'x' again.
  EXPECT_EQ(ScanNextChar(), 'x');
  FeedText("\r x");
  EXPECT_EQ(ScanSpaces(), '\r');  // only blanks and tabs are skipped
  FeedText("  ");
  // Running out of input while skipping is reported as a zero character.
  EXPECT_EQ(ScanSpaces(), '\0');
}

// ---- The token bound ---------------------------------------------------------------------

struct BoundCase {
  const char* name;
  std::string value;
  int type;
  // Length of the text left in the token; 4095 is the longest the scanner keeps.
  size_t keptLen;
  // Whether cutting must be reported; a token that just fits has to stay silent.
  bool warned;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class TokenBound : public testing::TestWithParam<BoundCase> {};

// Checks two promises for long values: the token keeps the beginning of the text, and the scanner
// still reads on to the real end of the value.
TEST_P(TokenBound, CutsLongTokensAndStaysInStep) {
  const BoundCase& c = GetParam();
  FeedText("<Long>" + c.value + "</Long><Next>");
  ASSERT_STREQ(GrabNextToken()->str, "<Long>");
  CaptureStdoutBegin();
  const Token* t = GrabNextToken();
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(t->type, c.type);
  const std::string text = t->str;
  EXPECT_EQ(text.size(), c.keptLen);
  EXPECT_EQ(text, c.value.substr(0, c.keptLen));
  if (c.warned) {
    // Requires the output to start with the prefix. Together with the newline check below, this
    // allows exactly one warning line for each cut token.
    EXPECT_EQ(out.rfind("WARNING:", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  } else {
    EXPECT_EQ(out, "");
  }
  // The excess characters must be discarded, not returned as a further token. If they stayed in
  // the input, this check would meet them instead of </Long>.
  EXPECT_EQ(GrabThisTag("Long", 0), 1);
  EXPECT_STREQ(GrabNextToken()->str, "<Next>");
}

// A value of 4095 characters is kept whole, while 4096 loses one character and triggers the
// warning. The last row is a tag of 1 + 4998 + 1 = 5000 characters: cutting removes its closing
// bracket, but its type is still tag. Code that examines a tag's text can therefore not count on a
// final '>'.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenBound,
    testing::Values(BoundCase{"StringAtBound", std::string(4095, 'x'), TOKEN_STRING, 4095, false},
                    BoundCase{"StringOneOver", std::string(4096, 'x'), TOKEN_STRING, 4095, true},
                    BoundCase{"String5000", std::string(5000, 'x'), TOKEN_STRING, 4095, true},
                    BoundCase{"Numbers5000", std::string(5000, '1'), TOKEN_NUMBERS, 4095, true},
                    BoundCase{"Tag5000", "<" + std::string(4998, 'a') + ">", TOKEN_TAG, 4095,
                              true}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

TEST(XMLScanner, CutNumbersTokenStillConverts) {
  // The value is 4 + 5000 characters long, so the cut falls among the sevens. The leading "2.5"
  // survives and is converted as usual.
  FeedText("<V>" + std::string("2.5,") + std::string(5000, '7') + "</V>");
  GrabNextToken();
  CaptureStdoutBegin();
  const Token* t = GrabNextToken();
  // Ends the capture and drops the text; the warning itself is checked by the TokenBound cases.
  CaptureStdoutEnd();
  EXPECT_FLOAT_EQ(t->flt, 2.5f);
  EXPECT_EQ(t->num, 2);
}
