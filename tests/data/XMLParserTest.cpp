// Value parsers: one word, one integer or 1 to 4 floats per element, with their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "TestSupport.h"
#include "XMLParser.h"
#include "XMLScanner.h"

namespace {

const char* kNoNext = nullptr;  // the token after the element is not checked

}  // namespace

// ---- XMLParseString ----------------------------------------------------------------------

struct StringCase {
  const char* name;
  const char* input;
  // Size passed to XMLParseString, counting the terminator: 5 accepts "abcd" and refuses "abcde".
  // It must stay within the 32 bytes of the test's buffer, or the call could write past it and the
  // guard loop would have nothing to check.
  int destSize;
  int ret;
  // Null in the failing rows, where it is not read.
  const char* word;  // expected contents of the destination on success
  // Compared as a whole, newlines included, so an empty string demands that the call prints
  // nothing.
  const char* out;
  // Shows how far the parser read. In WrongOpeningTag it is "Yard": the unexpected <Name> was
  // consumed, and parsing stopped right there.
  const char* next;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct. It has to stay in the same namespace as StringCase to be found.
void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }

class ParseString : public testing::TestWithParam<StringCase> {};

// Runs one row through XMLParseString, then checks the result, the printed text, the bytes beyond
// the destination and the position left in the token stream.
TEST_P(ParseString, ReadsTheFirstWord) {
  const StringCase& c = GetParam();
  char buf[32];
  // A known fill makes any write beyond destSize visible later.
  std::memset(buf, '#', sizeof(buf));
  FeedText(c.input);
  // Capture covers the parser call alone. GoogleTest reports failures on stdout too, so an
  // assertion made while capturing would mix its report into the text under test.
  CaptureStdoutBegin();
  const int ret = XMLParseString("Label", buf, c.destSize);
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(ret, c.ret);
  EXPECT_EQ(out, c.out);
  if (c.ret) {
    EXPECT_STREQ(buf, c.word);
  }
  // With destSize 5 this checks buf[5] to buf[31]. Bytes inside the destination are left out, so a
  // failing call may change them without failing the test.
  for (size_t i = static_cast<size_t>(c.destSize); i < sizeof(buf); i++) {
    ASSERT_EQ(buf[i], '#') << "written past the destination at " << i;
  }
  // The parser and GrabNextToken draw on the same scanner, so this call continues exactly where
  // the parser stopped.
  if (c.next) {
    EXPECT_STREQ(GrabNextToken()->str, c.next);
  }
}

// The scanner delivers "Main Line" as one token, and the parser cuts it at the first blank or tab.
// The size check applies to that first word alone: "abcd efghijk" fits 5 bytes, while "abcde"
// fails with a limit of 4, which is destSize minus the terminator. The lambda turns each row name
// into part of the test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseString,
    testing::Values(
        StringCase{"OneWord", "<Label>Yard</Label><Next>", 16, 1, "Yard", "", "<Next>"},
        StringCase{"TwoWordsKeepsFirstAndCloses", "<Label>Main Line</Label><Next>", 16, 1, "Main",
                   "", "<Next>"},
        StringCase{"TabSeparates", "<Label>Yard\t2</Label>", 16, 1, "Yard", "", "End of file"},
        StringCase{"NumbersAsWord", "<Label>12.5</Label>", 16, 1, "12.5", "", kNoNext},
        StringCase{"WordFillsDestination", "<Label>abcd</Label><Next>", 5, 1, "abcd", "", "<Next>"},
        StringCase{"WordTooLong", "<Label>abcde</Label>", 5, 0, nullptr,
                   "XMLParseString() failed on input 'abcde' for tag 'Label'. String longer "
                   "than 4 characters.\n",
                   kNoNext},
        StringCase{"OnlyTheFirstWordMustFit", "<Label>abcd efghijk</Label><Next>", 5, 1, "abcd", "",
                   "<Next>"},
        StringCase{"NoWord", "<Label>\r</Label>", 16, 0, nullptr,
                   "XMLParseString() failed on input '\r' for tag 'Label'. Could not read "
                   "string.\n",
                   kNoNext},
        // The closing tag is read as the word, then the closing tag is missing.
        StringCase{"EmptyElement", "<Label></Label><Next>", 16, 0, nullptr,
                   "Expected token type=2 and str='</Label>', but got str='<Next>'\n"
                   "GrabCheckNextToken('</Label>, 2') failed.\n",
                   kNoNext},
        StringCase{"WrongOpeningTag", "<Name>Yard</Name>", 16, 0, nullptr,
                   "Expected token type=2 and str='<Label>', but got str='<Name>'\n"
                   "GrabCheckNextToken('<Label>, 2') failed.\n",
                   "Yard"},
        StringCase{"WrongClosingTag", "<Label>Yard</Name>", 16, 0, nullptr,
                   "Expected token type=2 and str='</Label>', but got str='</Name>'\n"
                   "GrabCheckNextToken('</Label>, 2') failed.\n",
                   "End of file"}),
    [](const testing::TestParamInfo<StringCase>& info) { return std::string(info.param.name); });

// ---- XMLParseInt -------------------------------------------------------------------------

struct IntCase {
  const char* name;
  // The element alone; the test appends "<Next>" itself.
  const char* input;
  int ret;
  // The 0 in failing rows is a filler that is not compared.
  int value;  // expected on success
  const char* out;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }

class ParseInt : public testing::TestWithParam<IntCase> {};

// On success this checks both the value and that the closing tag was consumed. After a failure it
// checks just the return value and the message.
TEST_P(ParseInt, ReadsADecimalInteger) {
  const IntCase& c = GetParam();
  FeedText(std::string(c.input) + "<Next>");
  // No row expects this number, so a call that reports success without storing anything is caught.
  int value = -12345;
  CaptureStdoutBegin();
  const int ret = XMLParseInt("Count", &value);
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(ret, c.ret);
  EXPECT_EQ(out, c.out);
  if (c.ret) {
    EXPECT_EQ(value, c.value);
    EXPECT_STREQ(GrabNextToken()->str, "<Next>");
  }
}

// Conversion stops at the first character that does not belong to an integer: "12.9" gives 12 and
// "3,4" gives 3. A lone "-" has no digit and fails. In EmptyElement the closing tag is taken as
// the value, which is why the message quotes '</Count>'. WrongClosingTag shows that a readable
// number is not enough: the 5 is fine, yet the call returns 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseInt,
    testing::Values(
        IntCase{"Plain", "<Count>3</Count>", 1, 3, ""},
        IntCase{"FractionDropped", "<Count>12.9</Count>", 1, 12, ""},
        IntCase{"Negative", "<Count>-7</Count>", 1, -7, ""},
        IntCase{"FirstOfList", "<Count>3,4</Count>", 1, 3, ""},
        IntCase{"TrailingBlanks", "<Count>42  </Count>", 1, 42, ""},
        IntCase{"Word", "<Count>abc</Count>", 0, 0,
                "XMLParseInt() failed on input 'abc' for tag 'Count'. Could not read integer.\n"},
        IntCase{"LoneMinus", "<Count>-</Count>", 0, 0,
                "XMLParseInt() failed on input '-' for tag 'Count'. Could not read integer.\n"},
        IntCase{"EmptyElement", "<Count></Count>", 0, 0,
                "XMLParseInt() failed on input '</Count>' for tag 'Count'. Could not read "
                "integer.\n"},
        IntCase{"WrongClosingTag", "<Count>5</Counts>", 0, 0,
                "Expected token type=2 and str='</Count>', but got str='</Counts>'\n"
                "GrabCheckNextToken('</Count>, 2') failed.\n"},
        IntCase{"MissingElement", "<Width>5</Width>", 0, 0,
                "Expected token type=2 and str='<Count>', but got str='<Width>'\n"
                "GrabCheckNextToken('<Count>, 2') failed.\n"}),
    [](const testing::TestParamInfo<IntCase>& info) { return std::string(info.param.name); });

// ---- XMLParseFloats ----------------------------------------------------------------------

struct FloatsCase {
  const char* name;
  const char* input;
  // Passed on unchanged. Null makes the parser accept any pair of tags and appears as '(null)' in
  // its message.
  const char* tag;
  // Number of floats asked for. Four is the most the parser accepts; one row asks for 5 to show
  // the refusal.
  int count;
  int ret;
  // Compared in failing rows as well, so these values also record what a failed call has already
  // stored.
  float dest[4];  // expected destination; -9 where nothing is written
  const char* out;
};

void PrintTo(const FloatsCase& c, std::ostream* os) { *os << c.name; }

class ParseFloats : public testing::TestWithParam<FloatsCase> {};

// Unlike the integer test, this one checks the destination after failures too, because the parser
// stores floats as it goes.
TEST_P(ParseFloats, ReadsTheList) {
  const FloatsCase& c = GetParam();
  FeedText(std::string(c.input) + "<Next>");
  // One element more than the parser's maximum of four. The -9 marks untouched places and occurs
  // in no input. Five elements also keep the CountAboveFour row, which passes 5, inside the array
  // whatever the parser does.
  float dest[5] = {-9.0f, -9.0f, -9.0f, -9.0f, -9.0f};
  CaptureStdoutBegin();
  const int ret = XMLParseFloats(c.tag, dest, c.count);
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(ret, c.ret);
  EXPECT_EQ(out, c.out);
  for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(dest[i], c.dest[i]) << "float " << i;
  // The fifth element is the guard: it must stay untouched in every row, even when 5 floats are
  // requested.
  EXPECT_EQ(dest[4], -9.0f);
  if (c.ret) {
    EXPECT_STREQ(GrabNextToken()->str, "<Next>");
  }
}

// Blanks are accepted after a comma but not before it: "1 ,2" stores 1, stops at the blank and
// reports 1 of 2 floats. Surplus values are dropped, so "1,2,3" with count 2 succeeds. A failed
// call can leave partial results: Shortfall stores 1 and 2 before failing, and WrongClosingTag
// stores 1 before it meets </Q>. A count of 5 stores nothing and reports 0 floats read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFloats,
    testing::Values(
        FloatsCase{"One", "<Width>12.5</Width>", "Width", 1, 1, {12.5f, -9, -9, -9}, ""},
        FloatsCase{
            "Three", "<Position>10.5,20,0</Position>", "Position", 3, 1, {10.5f, 20, 0, -9}, ""},
        FloatsCase{"FourWithBlanksAfterCommas",
                   "<Color>0.4, 0.5, 0.2, 1</Color>",
                   "Color",
                   4,
                   1,
                   {0.4f, 0.5f, 0.2f, 1},
                   ""},
        FloatsCase{"ExtraValuesIgnored", "<P>1,2,3</P>", "P", 2, 1, {1, 2, -9, -9}, ""},
        FloatsCase{"Shortfall",
                   "<P>1,2</P>",
                   "P",
                   3,
                   0,
                   {1, 2, -9, -9},
                   "XMLParseFloats() failed on input '1,2' for tag 'P'. Expected 3 floats but "
                   "read 2 instead.\n"},
        FloatsCase{"BlankBeforeCommaEndsList",
                   "<P>1 ,2</P>",
                   "P",
                   2,
                   0,
                   {1, -9, -9, -9},
                   "XMLParseFloats() failed on input '1 ,2' for tag 'P'. Expected 2 floats but "
                   "read 1 instead.\n"},
        FloatsCase{"NullTagInMessage",
                   "<P>1,2</P>",
                   nullptr,
                   3,
                   0,
                   {1, 2, -9, -9},
                   "XMLParseFloats() failed on input '1,2' for tag '(null)'. Expected 3 floats "
                   "but read 2 instead.\n"},
        FloatsCase{"NullTagAcceptsAnyTags", "<A>1,2</B>", nullptr, 2, 1, {1, 2, -9, -9}, ""},
        FloatsCase{"CountAboveFour",
                   "<P>1,2,3,4,5</P>",
                   "P",
                   5,
                   0,
                   {-9, -9, -9, -9},
                   "XMLParseFloats() failed on input '1,2,3,4,5' for tag 'P'. Expected 5 floats "
                   "but read 0 instead.\n"},
        FloatsCase{"NoInputCountsAsNone",
                   "<P>\r</P>",
                   "P",
                   1,
                   0,
                   {-9, -9, -9, -9},
                   "XMLParseFloats() failed on input '\r' for tag 'P'. Expected 1 floats but "
                   "read 0 instead.\n"},
        FloatsCase{"EmptyElement",
                   "<P></P>",
                   "P",
                   1,
                   0,
                   {-9, -9, -9, -9},
                   "XMLParseFloats() failed on input '</P>' for tag 'P'. Expected 1 floats but "
                   "read 0 instead.\n"},
        FloatsCase{"WrongOpeningTag",
                   "<Q>1</Q>",
                   "P",
                   1,
                   0,
                   {-9, -9, -9, -9},
                   "Expected token type=2 and str='<P>', but got str='<Q>'\n"
                   "GrabCheckNextToken('<P>, 2') failed.\n"},
        FloatsCase{"WrongClosingTag",
                   "<P>1</Q>",
                   "P",
                   1,
                   0,
                   {1, -9, -9, -9},
                   "Expected token type=2 and str='</P>', but got str='</Q>'\n"
                   "GrabCheckNextToken('</P>, 2') failed.\n"}),
    [](const testing::TestParamInfo<FloatsCase>& info) { return std::string(info.param.name); });

// ---- Shared behaviour --------------------------------------------------------------------

TEST(XMLParser, NullArgumentsFailWithoutReadingOrPrinting) {
  // One input serves all six calls. Each must fail before touching the scanner, so <A> has to be
  // the next token at the end.
  FeedText("<A>1</A>");
  char buf[8] = "keep";
  int value = 5;
  CaptureStdoutBegin();
  const int r1 = XMLParseString(nullptr, buf, sizeof(buf));
  const int r2 = XMLParseString("A", nullptr, 8);
  // A size of 0 is refused like a null pointer, since it leaves no room even for the terminator.
  const int r3 = XMLParseString("A", buf, 0);
  const int r4 = XMLParseInt(nullptr, &value);
  const int r5 = XMLParseInt("A", nullptr);
  // The null destination is the case tested for floats; a null tag is legal there and means any
  // tag.
  const int r6 = XMLParseFloats("A", nullptr, 1);
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(r1, 0);
  EXPECT_EQ(r2, 0);
  EXPECT_EQ(r3, 0);
  EXPECT_EQ(r4, 0);
  EXPECT_EQ(r5, 0);
  EXPECT_EQ(r6, 0);
  EXPECT_EQ(out, "");
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(value, 5);
  EXPECT_STREQ(ReadNextToken()->str, "<A>");
}

// A configuration file read the way the loaders read one: skip the declaration to the root,
// read each value element, and close the root.
TEST(XMLParser, ReadsAConfigurationFile) {
  // Line feeds are dropped and blanks or tabs before a token are skipped, so the indentation
  // yields no tokens. With "\r\n" line ends each '\r' between elements would be a token of its
  // own, and the next call would meet it instead of its opening tag.
  FeedText(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Config>\n"
      "  <Width>12.5</Width>\n"
      "\t<Count>3</Count>\n"
      "  <Label>Main Line</Label>\n"
      "  <Position>10.5, 20,0</Position>\n"
      "</Config>\n");
  float width = 0;
  int count = 0;
  char label[16] = "";
  float pos[3] = {0, 0, 0};
  CaptureStdoutBegin();
  // Takes the full tag text with brackets, while the calls below take bare names. It discards the
  // declaration and consumes <Config>, leaving <Width> next.
  EXPECT_EQ(SkipToThisTag("<Config>"), 1);
  // The calls must follow the order of the elements in the text, because each parser requires its
  // opening tag to be the very next token.
  EXPECT_EQ(XMLParseFloats("Width", &width, 1), 1);
  EXPECT_EQ(XMLParseInt("Count", &count), 1);
  EXPECT_EQ(XMLParseString("Label", label, sizeof(label)), 1);
  // Peeks without consuming, so XMLParseFloats still finds the opening tag. This lets a caller
  // test for an element before parsing it.
  EXPECT_EQ(MatchThisTag("Position", 1), 1);
  EXPECT_EQ(XMLParseFloats("Position", pos, 3), 1);
  // The 0 asks for the closing form, </Config>.
  EXPECT_EQ(GrabThisTag("Config", 0), 1);
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(out, "");
  EXPECT_FLOAT_EQ(width, 12.5f);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(label, "Main");
  EXPECT_FLOAT_EQ(pos[0], 10.5f);
  EXPECT_FLOAT_EQ(pos[1], 20.0f);
  EXPECT_FLOAT_EQ(pos[2], 0.0f);
  // The line feed after the root produces no token, so the end follows directly.
  EXPECT_EQ(GrabNextToken()->type, TOKEN_EOF);
}
