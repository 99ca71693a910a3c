// Design files: expressions, parameters and overrides, transforms and inheritance, errors that
// name their line, and a design written and read again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DesignFile.h"

namespace {

// For texts that must read without fault. The name "t.design" opens no file; it is what error
// messages call the text.
Design ReadOk(const std::string& text) {
  Design d;
  std::string error;
  EXPECT_EQ(DesignReadText(text, "t.design", &d, &error), 1) << error;
  return d;
}

std::string Wrap(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<Design Name=\"T\">\n" + body + "</Design>\n";
}

// Where the matrix takes a point.
void Apply(const double* m, const double* p, double* out) {
  // The matrix is stored column by column with the translation in m[12] to m[14], so a pure move
  // by (40, 0, 40) has m[12] = 40 and m[14] = 40. The out array must not be p, which is still read
  // while out is being filled.
  for (int r = 0; r < 3; r++) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

TEST(DesignExpr, ValuesAndFaults) {
  const Design d = ReadOk(
      Wrap("  <Param Name=\"w\" Value=\"80\"/>\n  <Param Name=\"h\" Value=\"$w * 0.75\"/>\n"));
  DesignEvaluated ev;
  std::string error;
  ASSERT_EQ(DesignEvaluate(d, {}, "t.design", &ev, &error), 1) << error;
  // Values stand in the order the parameters are defined: w is 80 at index 0, h is 80 * 0.75 = 60
  // at index 1.
  ASSERT_EQ(ev.params.size(), 2u);
  EXPECT_DOUBLE_EQ(ev.params[1], 60.0);
  // Some rows settle how operators bind: $w/2/2 is (80/2)/2 = 20, where grouping from the right
  // would give 80, and 2 - -3 takes the second minus as a sign. 1e400 is beyond the range of a
  // double. In rows with a fault the value is a filler and is not compared.
  const struct {
    const char* text;
    double value;
    const char* fault;  // null: evaluates to value
  } cases[] = {
      {"1 + 2 * 3", 7, nullptr},
      {"(1 + 2) * 3", 9, nullptr},
      {"-$w / 4", -20, nullptr},
      {"2 - -3", 5, nullptr},
      {"1.5e2 - .5", 149.5, nullptr},
      {"$w/2/2", 20, nullptr},
      {"$h + $w", 140, nullptr},
      {"$x * 2", 0, "unknown parameter '$x'"},
      {"w * 2", 0, "unknown name 'w'"},
      {"4 / (2 - 2)", 0, "division by zero"},
      {"3 +", 0, "missing"},
      {"(1 + 2", 0, "')' is missing"},
      {"1 2", 0, "unexpected '2'"},
      {"", 0, "missing"},
      {"1e400", 0, "too large"},
      {"$", 0, "name is missing"},
  };
  for (const auto& c : cases) {
    double v = 0.0;
    std::string why;
    const int ok = DesignExprEval(c.text, d, ev.params, &v, &why);
    if (c.fault) {
      EXPECT_EQ(ok, 0) << c.text;
      // The fault is searched for within the message, so the wording around it may change.
      EXPECT_NE(why.find(c.fault), std::string::npos) << c.text << " -> " << why;
    } else {
      EXPECT_EQ(ok, 1) << c.text << " -> " << why;
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

TEST(DesignEvaluate, ParametersOverridesTransformsAndInheritance) {
  // Blanks separate the numbers of an attribute, so an expression with blanks inside a list needs
  // brackets: "($w / 2) 0 $h" is three numbers. With w at 80, h is 40 and the cone moves by (40,
  // 0, 40).
  const Design d = ReadOk(Wrap(
      "  <Param Name=\"h\" Value=\"$w / 2\" Min=\"0\" Max=\"$w\"/>\n"  // uses a later one
      "  <Param Name=\"w\" Value=\"80\" Min=\"10\" Max=\"400\"/>\n"
      "  <Group Name=\"G\" Move=\"100 0 0\" Turn=\"0 0 90\" Colour=\"RED\" Texture=\"Ground/Texture1\" Repeat=\"2 3\">\n"
      "    <Part Shape=\"Cone\" Move=\"($w / 2) 0 $h\" Size=\"2\"/>\n"
      "    <Part Shape=\"Dome\" Colour=\"0 0.5 1\" Texture=\"\" Turn=\"90 0 0\"/>\n"
      "    <Group><Part Shape=\"Tube\" Segments=\"($w / 10)\"/></Group>\n"
      "  </Group>\n"
      "  <Part Shape=\"Rock\" Radius=\"10 ($h) 5\" Texture=\"Textures/Metals/Rivets.raw\"/>\n"));
  DesignEvaluated ev;
  std::string error;
  ASSERT_EQ(DesignEvaluate(d, {}, "t.design", &ev, &error), 1) << error;
  // Groups yield no parts of their own. The four parts keep the order of the file: cone, dome,
  // tube, rock.
  ASSERT_EQ(ev.parts.size(), 4u);
  // The cone: scaled by 2, moved by (40, 0, 40), then its group turns it a quarter about z and
  // moves it by 100 along x.
  const double origin[3] = {0, 0, 0}, unitX[3] = {1, 0, 0};
  double a[3], b[3];
  // The quarter turn takes (40, 0, 40) to (0, 40, 40), and the group's move then gives (100, 40,
  // 40). Applied in the other order, the move would be turned as well.
  Apply(ev.parts[0].matrix, origin, a);
  EXPECT_NEAR(a[0], 100.0, 1e-9);
  EXPECT_NEAR(a[1], 40.0, 1e-9);
  EXPECT_NEAR(a[2], 40.0, 1e-9);
  Apply(ev.parts[0].matrix, unitX, b);
  // Subtracting the image of the origin removes the move and leaves the direction: unit x, doubled
  // by Size, points along +y after the turn.
  EXPECT_NEAR(b[0] - a[0], 0.0, 1e-9);
  EXPECT_NEAR(b[1] - a[1], 2.0, 1e-9);
  EXPECT_FLOAT_EQ(ev.parts[0].colour[0], 1.0f);
  EXPECT_FLOAT_EQ(ev.parts[0].colour[1], 0.0f);
  // The short name given on the group is completed with the Textures/ folder and the .raw ending;
  // the rock's full path below stays as written.
  EXPECT_EQ(ev.parts[0].texture, "Textures/Ground/Texture1.raw");
  EXPECT_DOUBLE_EQ(ev.parts[0].repeat[1], 3.0);
  // The dome sets its own colour and clears the texture; turned about x, its z axis lies along
  // -y before the group turns it.
  EXPECT_FLOAT_EQ(ev.parts[1].colour[2], 1.0f);
  EXPECT_TRUE(ev.parts[1].texture.empty());
  const double unitZ[3] = {0, 0, 1};
  Apply(ev.parts[1].matrix, unitZ, b);
  Apply(ev.parts[1].matrix, origin, a);
  EXPECT_NEAR(b[0] - a[0], 1.0, 1e-9);  // -y turned a quarter about z is +x
  // Inherited through a nameless group; segments from an expression.
  EXPECT_EQ(ev.parts[2].segments, 8);
  EXPECT_EQ(ev.parts[2].texture, "Textures/Ground/Texture1.raw");
  // A textured part that sets no colour shows its texture as it is.
  EXPECT_EQ(ev.parts[3].texture, "Textures/Metals/Rivets.raw");
  EXPECT_FLOAT_EQ(ev.parts[3].colour[0], 1.0f);
  EXPECT_DOUBLE_EQ(ev.parts[3].rockRadius[1], 40.0);

  // An override replaces a value and everything that uses it.
  ASSERT_EQ(DesignEvaluate(d, {{"w", 200.0}}, "t.design", &ev, &error), 1) << error;
  // h follows from the overridden w: 200 / 2 = 100. The cone's own move becomes (100, 0, 100),
  // which the group turns and moves to (100, 100, 100). The same ev is used again, so the second
  // evaluation must replace the earlier results.
  EXPECT_DOUBLE_EQ(ev.params[0], 100.0);
  Apply(ev.parts[0].matrix, origin, a);
  EXPECT_NEAR(a[1], 100.0, 1e-9);
  EXPECT_NEAR(a[2], 100.0, 1e-9);
  EXPECT_EQ(ev.parts[2].segments, 20);
}

TEST(DesignRead, EveryFaultNamesItsLine) {
  const struct {
    const char* body;  // lines 3 on
    int line;
    const char* what;
  } cases[] = {
      {"<Part Shape=\"Cube\"/>\n", 3, "unknown Shape 'Cube'"},
      {"<Part/>\n", 3, "has no Shape"},
      {"\n<Part Shape=\"Cone\" Heigth=\"3\"/>\n", 4, "Cone has no attribute Heigth"},
      {"<Group Name=\"a\" Points=\"1 2\"/>\n", 3, "Group has no attribute Points"},
      {"<Box/>\n", 3, "unknown element <Box>"},
      {"<Group>\n<Part Shape=\"Cone\"/>\n", 5, "</Design> closes nothing"},
      {"<Part Shape=\"Cone\" Radius0=\"3/>\n", 3, "not closed"},
      {"<Part Shape=\"Cone\"/>\nhello\n", 4, "text 'hello"},
      {"<Param Name=\"a\" Value=\"1\"/>\n<Param Name=\"a\" Value=\"2\"/>\n", 4, "defined twice"},
      {"<Param Name=\"2a\" Value=\"1\"/>\n", 3, "Name of letters"},
      {"<Param Name=\"a\"/>\n", 3, "has no Value"},
      {"<Part Shape=\"Cone\" Open=\"1\" Open=\"0\"/>\n", 3, "given twice"},
      {"<Part Shape=\"Cone\" Name=\"a &bogus; b\"/>\n", 3, "unknown entity"},
  };
  for (const auto& c : cases) {
    Design d;
    // A marker that must survive: a failed read leaves the caller's design as it was.
    d.name = "unchanged";
    std::string error;
    EXPECT_EQ(DesignReadText(Wrap(c.body), "t.design", &d, &error), 0) << c.body;
    // The message must begin with this head, including the colon after the number, so a longer
    // line number with the same first digits does not pass.
    const std::string head = "ERROR: t.design:" + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.compare(0, head.size(), head), 0) << c.body << " -> " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << c.body << " -> " << error;
    EXPECT_EQ(d.name, "unchanged");
  }
}

TEST(DesignEvaluate, EveryFaultNamesItsLine) {
  // These texts read without fault and fail when their values are worked out. "$w / 2 0 0" without
  // brackets splits at the blanks into $w, /, 2, 0 and 0, hence the 5 in the message. Commas
  // separate points, so "0 0, 1, 1 1" has a second point with a single number. A Size of 0 is
  // reported at the group that sets it, not at the part inside.
  const struct {
    const char* body;
    int line;
    const char* what;
  } cases[] = {
      {"<Param Name=\"a\" Value=\"$b\"/>\n<Param Name=\"b\" Value=\"$a + 1\"/>\n", 3,
       "depends on itself"},
      {"<Param Name=\"a\" Value=\"1\" Max=\"$zz\"/>\n", 3, "unknown parameter '$zz'"},
      {"<Param Name=\"a\" Value=\"0\"/>\n\n<Part Shape=\"Cone\" Height=\"1 / $a\"/>\n", 5,
       "division by zero"},
      {"<Part Shape=\"Cone\" Move=\"($zz) 0 0\"/>\n", 3, "Move: unknown parameter '$zz'"},
      {"<Param Name=\"w\" Value=\"1\"/>\n<Part Shape=\"Cone\" Move=\"$w / 2 0 0\"/>\n", 4,
       "Move holds 3 numbers, not 5"},
      {"<Part Shape=\"Cone\" Colour=\"1 2 0\"/>\n", 3, "between 0 and 1"},
      {"<Part Shape=\"Cone\" Colour=\"PUCE\"/>\n", 3, "no colour name"},
      {"<Part Shape=\"Cone\" Segments=\"2\"/>\n", 3, "Segments lies between 3 and 256"},
      {"<Part Shape=\"Cone\" Texture=\"../../etc/passwd\"/>\n", 3, "not a library texture"},
      {"<Group Size=\"1 0 1\">\n<Part Shape=\"Cone\"/>\n</Group>\n", 3, "Size may not be 0"},
      {"<Part Shape=\"Polygon\" Points=\"0 0, 1, 1 1\"/>\n", 3, "Points point 2 holds 2 numbers"},
  };
  for (const auto& c : cases) {
    // Reading has to succeed first, so that the error checked below comes from the evaluation.
    Design d = ReadOk(Wrap(c.body));
    DesignEvaluated ev;
    std::string error;
    EXPECT_EQ(DesignEvaluate(d, {}, "t.design", &ev, &error), 0) << c.body;
    const std::string head = "ERROR: t.design:" + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.compare(0, head.size(), head), 0) << c.body << " -> " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << c.body << " -> " << error;
  }
}

TEST(DesignWrite, ReadWrittenAndReadAgainIsTheSameDesign) {
  // Holds the cases that are hard to write back: entities, a value in single quotes with double
  // quotes inside, an empty group, nested groups, and a part closed by its own end tag.
  const std::string text = Wrap(
      "  <!-- a comment is not kept -->\n"
      "  <Param Name=\"w\" Value=\"80\" Min=\"10\" Max=\"400\"/>\n"
      "  <Param Name=\"h\" Value=\"($w * 0.75)\"/>\n"
      "  <Group Name=\"Roof &amp; walls\" Colour=\"DKGRAY\">\n"
      "    <Part Shape=\"Block\" X0=\"-$w / 2\" X1=\"$w / 2\" Name='say \"hi\" &lt;3'/>\n"
      "    <Group Name=\"empty\"/>\n"
      "    <Group Name=\"inner\" Turn=\"0 0 ($w / 8)\">\n"
      "      <Part Shape=\"Polygon\" Points=\"0 0, $w 0, ($w / 2) $h\" Height=\"5\"/>\n"
      "    </Group>\n"
      "  </Group>\n"
      "  <Part Shape=\"Rail\" Profile=\"-2 0, 2 0, 0 3\" Radius=\"300\" Angle=\"45\"></Part>\n");
  const Design a = ReadOk(text);
  // Nodes lie in file order with a group ahead of its contents: 0 roof group, 1 block, 2 empty
  // group, 3 inner group, 4 polygon, 5 rail. A parent is an index into the same list, or -1 at the
  // top level.
  ASSERT_EQ(a.nodes.size(), 6u);
  EXPECT_EQ(a.nodes[1].parent, 0);
  EXPECT_EQ(a.nodes[4].parent, 3);
  EXPECT_EQ(a.nodes[5].parent, -1);
  EXPECT_EQ(*DesignNodeAttr(a.nodes[0], "Name"), "Roof & walls");
  EXPECT_EQ(*DesignNodeAttr(a.nodes[1], "Name"), "say \"hi\" <3");
  // The end is one past the last node inside: the roof group covers 0 to 4 and so ends at 5, while
  // the empty group covers just itself.
  EXPECT_EQ(DesignSubtreeEnd(a, 0), 5);
  EXPECT_EQ(DesignSubtreeEnd(a, 2), 3);

  const std::string written = DesignWriteText(a);
  const Design b = ReadOk(written);
  // The second writing is compared with the first and not with the original text, whose comment is
  // dropped on reading.
  EXPECT_EQ(DesignWriteText(b), written);
  // The sizes are ASSERTs because the loops below index both designs by the same positions.
  ASSERT_EQ(b.nodes.size(), a.nodes.size());
  ASSERT_EQ(b.params.size(), a.params.size());
  for (size_t i = 0; i < a.params.size(); i++) {
    // Values are compared as the expressions they were written as, so a writer that put 60 in
    // place of ($w * 0.75) would fail here.
    EXPECT_EQ(b.params[i].value, a.params[i].value);
    EXPECT_EQ(b.params[i].min, a.params[i].min);
    EXPECT_EQ(b.params[i].max, a.params[i].max);
  }
  for (size_t i = 0; i < a.nodes.size(); i++) {
    EXPECT_EQ(b.nodes[i].group, a.nodes[i].group);
    EXPECT_EQ(b.nodes[i].shape, a.nodes[i].shape);
    EXPECT_EQ(b.nodes[i].parent, a.nodes[i].parent);
    ASSERT_EQ(b.nodes[i].attrs.size(), a.nodes[i].attrs.size());
    for (size_t k = 0; k < a.nodes[i].attrs.size(); k++) {
      EXPECT_EQ(b.nodes[i].attrs[k].name, a.nodes[i].attrs[k].name);
      EXPECT_EQ(b.nodes[i].attrs[k].text, a.nodes[i].attrs[k].text);
    }
  }
  DesignEvaluated ea, eb;
  std::string error;
  ASSERT_EQ(DesignEvaluate(a, {}, "a", &ea, &error), 1) << error;
  ASSERT_EQ(DesignEvaluate(b, {}, "b", &eb, &error), 1) << error;
  ASSERT_EQ(ea.parts.size(), eb.parts.size());
  for (size_t i = 0; i < ea.parts.size(); i++) {
    // Compared without a tolerance: equal expressions worked out by the same steps give the same
    // doubles.
    for (int k = 0; k < 16; k++) EXPECT_EQ(ea.parts[i].matrix[k], eb.parts[i].matrix[k]);
  }
}

}  // namespace
