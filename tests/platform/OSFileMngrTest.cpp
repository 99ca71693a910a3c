// Paths and folder listings over real temporary folders: which entries are taken, how they are
// named, their order, the sub-folder walk, full lists and unreadable folders, lookups, the
// path-to-name reduction, the library found beside the running program, and the per-user
// library with its listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "OSFileMngr.h"
#include "TestSupport.h"

namespace {

constexpr char kGuard = 0x5A;

// A fresh temporary library folder per test, and a list with guard entries after its capacity.
class FileListTest : public testing::Test {
 protected:
  static constexpr int kCapacity = 32;
  static constexpr int kGuards = 2;

  void SetUp() override {
    base_ = MakeTempFolder();
    std::memset(list_, kGuard, sizeof(list_));
  }
  void TearDown() override { RemoveTree(base_); }

  void Touch(const std::string& rel) { WriteFile(base_ + rel, "x"); }

  // Every byte from entry `from` to the end of the array still holds the guard.
  bool UntouchedFrom(int from) const {
    const char* p = reinterpret_cast<const char*>(&list_[from]);
    const char* end = reinterpret_cast<const char*>(&list_[kCapacity + kGuards]);
    for (; p < end; p++)
      if (*p != kGuard) return false;
    return true;
  }

  std::vector<std::string> RelPaths(int count) const {
    std::vector<std::string> out;
    for (int i = 0; i < count; i++) out.push_back(list_[i].relPath);
    return out;
  }
  std::vector<std::string> Names(int count) const {
    std::vector<std::string> out;
    for (int i = 0; i < count; i++) out.push_back(list_[i].name);
    return out;
  }

  std::string base_;
  FileDef list_[kCapacity + kGuards];
};

TEST_F(FileListTest, LayoutFolderListingTakesOnlyNamesEndingInTheExtension) {
  WriteFile(base_ + "Layouts/A.layout/Layout.slif", "<Layout/>");
  Touch("Layouts/B.txt");
  Touch("Layouts/.layout");       // nothing before the extension
  Touch("Layouts/C.LAYOUT");      // case differs
  Touch("Layouts/D.layout.bak");  // extension not at the end
  const int n = GetFileDefList(list_, 0, kCapacity, base_.c_str(), "Layouts", ".layout");
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(list_[0].name, "A");
  EXPECT_STREQ(list_[0].relPath, "LayoutsA.layout");  // no separator added
  EXPECT_EQ(std::string(list_[0].path), base_ + "Layouts/A.layout");
  EXPECT_TRUE(UntouchedFrom(1));
}

TEST_F(FileListTest, ExtensionWithoutDotAndNamesOfHiddenEntries) {
  Touch("T/Track.raw");
  Touch("T/raw");   // the whole name is the extension
  Touch("T/Xraw");  // ends in "raw" with something before it
  Touch("T/Y.RAW");
  Touch("T/.hidden.raw");  // hidden files are listed like any other
  Touch("T/.raw.raw");
  Touch("T/.xraw");      // its only "." is the first character: nothing is cut
  Touch("T/a.b.c.raw");  // only the last extension goes
  const int n = GetFileDefList(list_, 0, kCapacity, base_.c_str(), "T/", "raw");
  EXPECT_EQ(RelPaths(n), (std::vector<std::string>{"T/.hidden.raw", "T/.raw.raw", "T/.xraw",
                                                   "T/Track.raw", "T/Xraw", "T/a.b.c.raw"}));
  EXPECT_EQ(Names(n),
            (std::vector<std::string>{".hidden", ".raw", ".xraw", "Track", "Xraw", "a.b.c"}));
  ASSERT_GE(n, 4);
  EXPECT_EQ(std::string(list_[3].path), base_ + "T//Track.raw");
}

TEST_F(FileListTest, EntriesAreSortedByNameInByteOrder) {
  for (const char* f : {"b.xml", "a.xml", "C.xml", "_z.xml", "A.xml", "a0.xml", "B.xml"})
    Touch(std::string("Config/") + f);
  const int n = GetFileDefList(list_, 0, kCapacity, base_.c_str(), "Config/", ".xml");
  EXPECT_EQ(Names(n), (std::vector<std::string>{"A", "B", "C", "_z", "a", "a0", "b"}));
}

TEST_F(FileListTest, ListingAppendsAfterTheGivenCount) {
  Touch("Models/One.xml");
  Touch("Models/Set-1/Two.xml");
  Touch("Models/Set-1/Three.xml");
  int n = GetFileDefList(list_, 0, kCapacity, base_.c_str(), "Models/", ".xml");
  ASSERT_EQ(n, 1);
  n = GetFileDefList(list_, n, kCapacity, base_.c_str(), "Models/Set-1/", ".xml");
  EXPECT_EQ(RelPaths(n), (std::vector<std::string>{"Models/One.xml", "Models/Set-1/Three.xml",
                                                   "Models/Set-1/Two.xml"}));
  EXPECT_TRUE(UntouchedFrom(3));
}

TEST_F(FileListTest, TreeWalksSubFoldersDepthFirstAndSkipsHiddenOnes) {
  Touch("Textures/Sky.raw");
  Touch("Textures/.hidden.raw");
  Touch("Textures/Track/Track.raw");
  Touch("Textures/Water/Deep/Water.raw");
  Touch("Textures/Water/Shallow.raw");
  Touch("Textures/.git/Hidden.raw");
  Touch("Textures/.git/objects/Deeper.raw");
  Touch("Textures/Notes.txt");
  const int n = GetFileDefTree(list_, 0, kCapacity, base_.c_str(), "Textures/", "raw");
  EXPECT_EQ(RelPaths(n),
            (std::vector<std::string>{"Textures/.hidden.raw", "Textures/Sky.raw",
                                      "Textures/Track/Track.raw", "Textures/Water/Shallow.raw",
                                      "Textures/Water/Deep/Water.raw"}));
  ASSERT_EQ(n, 5);
  EXPECT_STREQ(list_[2].name, "Track");
  EXPECT_EQ(std::string(list_[2].path), base_ + "Textures/Track//Track.raw");
  EXPECT_EQ(GetFileDefIndex(list_, n, "Textures/Track/Track.raw", nullptr), 2);
  EXPECT_EQ(GetFileDefIndex(list_, n, "Textures/Water/Deep/Water.raw", nullptr), 4);
  EXPECT_TRUE(UntouchedFrom(5));
}

TEST_F(FileListTest, UnreadableFolderWarnsAndKeepsTheCount) {
  Touch("Plain.txt");
  for (const char* sub : {"Missing/", "Plain.txt"}) {
    SCOPED_TRACE(sub);
    const std::string folder = base_ + sub;
    CaptureStdoutBegin();
    const int nList = GetFileDefList(list_, 3, kCapacity, base_.c_str(), sub, ".raw");
    const std::string listOut = CaptureStdoutEnd();
    EXPECT_EQ(nList, 3);
    EXPECT_EQ(listOut, "WARNING: GetFileDefList() could not read from '" + folder + "'\n");

    CaptureStdoutBegin();
    const int nTree = GetFileDefTree(list_, 3, kCapacity, base_.c_str(), sub, ".raw");
    const std::string treeOut = CaptureStdoutEnd();
    EXPECT_EQ(nTree, 3);
    EXPECT_EQ(treeOut, "WARNING: GetFileDefList() could not read from '" + folder + "'\n" +
                           "WARNING: GetFileDefTree() could not read from '" + folder + "'\n");
  }
  EXPECT_TRUE(UntouchedFrom(0));
}

TEST_F(FileListTest, MissingListBaseOrSubDoesNothing) {
  Touch("T/a.raw");
  CaptureStdoutBegin();
  const int results[] = {
      GetFileDefList(nullptr, 2, kCapacity, base_.c_str(), "T/", "raw"),
      GetFileDefList(list_, 2, kCapacity, nullptr, "T/", "raw"),
      GetFileDefList(list_, 2, kCapacity, base_.c_str(), nullptr, "raw"),
      GetFileDefTree(nullptr, 2, kCapacity, base_.c_str(), "T/", "raw"),
      GetFileDefTree(list_, 2, kCapacity, nullptr, "T/", "raw"),
      GetFileDefTree(list_, 2, kCapacity, base_.c_str(), nullptr, "raw"),
  };
  const std::string out = CaptureStdoutEnd();
  for (int r : results) EXPECT_EQ(r, 2);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(UntouchedFrom(0));
}

// A list stops at its capacity: the warning comes as soon as the count reaches it, even when
// no further entry was waiting, and nothing is written past it.
TEST_F(FileListTest, ListStopsAtItsCapacity) {
  struct Case {
    int files;
    int max;
    int count;
    bool warns;
  };
  const Case cases[] = {{2, 3, 2, false}, {3, 3, 3, true}, {5, 3, 3, true}, {1, 1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.files << " files, max " << c.max);
    std::memset(list_, kGuard, sizeof(list_));
    const std::string sub = "L" + std::to_string(c.files) + "-" + std::to_string(c.max) + "/";
    for (int i = 0; i < c.files; i++) Touch(sub + "f" + std::to_string(i) + ".raw");
    CaptureStdoutBegin();
    const int n = GetFileDefList(list_, 0, c.max, base_.c_str(), sub.c_str(), ".raw");
    const std::string out = CaptureStdoutEnd();
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(out,
              c.warns
                  ? "WARNING: GetFileDefList() reached fileMax = " + std::to_string(c.max) + "\n"
                  : "");
    EXPECT_EQ(Names(n).back(), "f" + std::to_string(c.count - 1));
    EXPECT_TRUE(UntouchedFrom(c.max));
  }
}

TEST_F(FileListTest, FullListTakesNoMoreEntries) {
  Touch("T/a.raw");
  Touch("T/Sub/b.raw");
  const int max = 2;
  EXPECT_EQ(GetFileDefList(list_, max, max, base_.c_str(), "T/", ".raw"), max);
  CaptureStdoutBegin();
  const int n = GetFileDefTree(list_, max, max, base_.c_str(), "T/", ".raw");
  CaptureStdoutEnd();
  EXPECT_EQ(n, max);
  EXPECT_TRUE(UntouchedFrom(0));
}

// A tree that fills the list deep down: the listing that filled it warns once, then every
// enclosing level warns again as the walk unwinds, and no later sibling folder is entered.
TEST_F(FileListTest, TreeReachingCapacityWarnsOnEveryLevel) {
  for (const char* f : {"w.raw", "x.raw", "y.raw", "z.raw"}) Touch(std::string("T/a/b/") + f);
  Touch("T/c/late.raw");
  const int max = 2;
  CaptureStdoutBegin();
  const int n = GetFileDefTree(list_, 0, max, base_.c_str(), "T/", ".raw");
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(n, max);
  EXPECT_EQ(out,
            "WARNING: GetFileDefList() reached fileMax = 2\n"
            "WARNING: GetFileDefTree() reached fileMax = 2\n"
            "WARNING: GetFileDefTree() reached fileMax = 2\n");
  EXPECT_EQ(RelPaths(n), (std::vector<std::string>{"T/a/b/w.raw", "T/a/b/x.raw"}));
  EXPECT_TRUE(UntouchedFrom(max));
}

// relPath holds 127 characters: an entry that would not fit is skipped with a warning and the
// listing goes on.
TEST_F(FileListTest, EntryWhoseRelativePathWouldNotFitIsSkipped) {
  const std::string fits = std::string(125 - 4, 'f') + ".raw";     // "T/" + 125 = 127 characters
  const std::string tooLong = std::string(126 - 4, 'g') + ".raw";  // 128 characters
  Touch("T/" + fits);
  Touch("T/" + tooLong);
  Touch("T/z.raw");
  CaptureStdoutBegin();
  const int n = GetFileDefList(list_, 0, kCapacity, base_.c_str(), "T/", ".raw");
  const std::string out = CaptureStdoutEnd();
  EXPECT_EQ(RelPaths(n), (std::vector<std::string>{"T/" + fits, "T/z.raw"}));
  EXPECT_EQ(out.rfind("WARNING:", 0), 0u) << out;
  EXPECT_NE(out.find(tooLong), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_TRUE(UntouchedFrom(2));
}

TEST(FileDefIndexTest, LookupByRelativePathOrName) {
  FileDef list[4] = {};
  const char* rows[][2] = {{"Sky", "Textures/Sky.raw"},
                           {"Track", "Textures/Track/Track.raw"},
                           {"Sky", "Textures/Alt/Sky.raw"},
                           {"Hidden", "Textures/Hidden.raw"}};
  for (int i = 0; i < 4; i++) {
    std::strcpy(list[i].name, rows[i][0]);
    std::strcpy(list[i].relPath, rows[i][1]);
  }
  struct Case {
    const FileDef* list;
    int count;
    const char* rel;
    const char* name;
    int index;
  };
  const Case cases[] = {
      {nullptr, 3, "Textures/Sky.raw", "Sky", 0},  // no list
      {list, 0, "Textures/Sky.raw", nullptr, -1},
      {list, -1, nullptr, "Sky", -1},
      {list, 3, nullptr, nullptr, -1},
      {list, 3, "Textures/Track/Track.raw", nullptr, 1},
      {list, 3, "Textures/Alt/Sky.raw", nullptr, 2},
      {list, 3, nullptr, "Sky", 0},                   // first of two
      {list, 3, "Textures/Alt/Sky.raw", "Track", 1},  // first index matching either
      {list, 3, "Textures/Track/Track.raw", "Sky", 0},
      {list, 3, "textures/sky.raw", "sky", -1},  // case-sensitive
      {list, 3, "Track", nullptr, -1},           // a name is not a relative path
      {list, 3, nullptr, "Textures/Sky.raw", -1},
      {list, 3, "Textures/Hidden.raw", "Hidden", -1},  // beyond the count
      {list, 4, "Textures/Hidden.raw", nullptr, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.rel ? c.rel : "(none)") << " / "
                                    << (c.name ? c.name : "(none)") << " count " << c.count);
    EXPECT_EQ(GetFileDefIndex(c.list, c.count, c.rel, c.name), c.index);
  }
}

TEST(ConvPathToFileNameTest, ReducesToLastComponentWithoutExtension) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a/b.c.d/", "b"},
      {"Demo.layout", "Demo"},
      {"/home/u/Ferrovane-Library/Layouts/Demo.layout/", "Demo"},
      {"Layouts/Plain/", "Plain/"},  // the trailing "/" goes only with an extension
      {"a/b", "b"},
      {"a.b", "a"},
      {"name.", "name."},  // the last character is never examined
      {"/ab", "/ab"},      // nor the first
      {".ab", ".ab"},
      {"ab", "ab"},  // under three characters: unchanged
      {"a.", "a."},
      {"/.", "/."},
      {"x", "x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char text[256];
    std::strcpy(text, c.in);
    ConvPathToFileName(text);
    EXPECT_STREQ(text, c.out);
  }
}

// The application, library and per-user library paths; restored afterwards, with the
// environment they are read from.
class AppPathTest : public testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(savedApp_, gAppPath, sizeof(savedApp_));
    std::memcpy(savedLib_, gLibPath, sizeof(savedLib_));
    std::memcpy(savedUser_, gUserLibPath, sizeof(savedUser_));
    for (int i = 0; i < 2; i++) {
      const char* v = std::getenv(kVars[i]);
      hadVar_[i] = v != nullptr;
      savedVar_[i] = v ? v : "";
    }
  }
  void TearDown() override {
    std::memcpy(gAppPath, savedApp_, sizeof(savedApp_));
    std::memcpy(gLibPath, savedLib_, sizeof(savedLib_));
    std::memcpy(gUserLibPath, savedUser_, sizeof(savedUser_));
    for (int i = 0; i < 2; i++) SetVar(kVars[i], hadVar_[i] ? savedVar_[i].c_str() : nullptr);
  }
  // Sets a variable, or removes it for a null value.
  static void SetVar(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  static constexpr const char* kVars[2] = {"XDG_DATA_HOME", "HOME"};
  char savedApp_[APP_PATH_MAX];
  char savedLib_[APP_PATH_MAX];
  char savedUser_[APP_PATH_MAX];
  bool hadVar_[2];
  std::string savedVar_[2];
};

TEST_F(AppPathTest, PathsFollowTheProgramPath) {
  struct Case {
    const char* program;
    const char* app;
    const char* lib;
  };
  // In this order: a program name without "/" right after one with it must not keep the
  // earlier folder.
  const Case cases[] = {
      {"/x/y/Ferrovane", "/x/y/", "/x/y/Ferrovane-Library/"},
      {"Ferrovane", "", "Ferrovane-Library/"},
      {"./Ferrovane", "./", "./Ferrovane-Library/"},
      {"/Ferrovane", "/", "/Ferrovane-Library/"},
      {"build/bin/", "build/bin/", "build/bin/Ferrovane-Library/"},
      {nullptr, "", "Ferrovane-Library/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program ? c.program : "(none)");
    SetAppPathFromProgram("/earlier/Ferrovane");
    SetAppPathFromProgram(c.program);
    EXPECT_STREQ(gAppPath, c.app);
    EXPECT_STREQ(gLibPath, c.lib);
    EXPECT_STREQ(GetLibPath(), c.lib);
  }
}

// The library path holds 255 characters: a folder that leaves room for "Ferrovane-Library/"
// is taken whole; one a character longer is not, and the current folder stands in for it.
TEST_F(AppPathTest, ProgramFolderThatWouldNotFitIsNotCut) {
  const size_t room = APP_PATH_MAX - 1 - std::strlen("Ferrovane-Library/");
  const std::string fits = "/" + std::string(room - 2, 'd') + "/";
  const std::string tooLong = "/" + std::string(room - 1, 'd') + "/";
  ASSERT_EQ(fits.size(), room);

  CaptureStdoutBegin();
  SetAppPathFromProgram((fits + "Ferrovane").c_str());
  EXPECT_EQ(CaptureStdoutEnd(), "");
  EXPECT_EQ(std::string(gAppPath), fits);
  EXPECT_EQ(std::string(gLibPath), fits + "Ferrovane-Library/");

  CaptureStdoutBegin();
  SetAppPathFromProgram((tooLong + "Ferrovane").c_str());
  EXPECT_EQ(CaptureStdoutEnd(),
            "WARNING: InitOSFileMngr() program path is too long; using the current folder.\n");
  EXPECT_STREQ(gAppPath, "");
  EXPECT_STREQ(gLibPath, "Ferrovane-Library/");
}

// The running program's real file decides, not what it was called: this test program's own
// folder, however the first argument names it (a bare name, another folder, a link's path,
// or none).
TEST_F(AppPathTest, InitFindsTheRunningProgramsRealFolder) {
  char real[PATH_MAX];
  ASSERT_NE(realpath(FERROVANE_TEST_PROGRAM_DIR, real), nullptr);
  const std::string folder = std::string(real) + "/";
  for (const char* argv0 : {"Ferrovane", "/elsewhere/bin/Ferrovane", "./Ferrovane", ""}) {
    SCOPED_TRACE(argv0);
    SetAppPathFromProgram("/earlier/Ferrovane");
    std::string program = argv0;
    char* argv[] = {&program[0], nullptr};
    CaptureStdoutBegin();
    InitOSFileMngr(1, argv);
    EXPECT_EQ(CaptureStdoutEnd(), "");
    EXPECT_EQ(std::string(gAppPath), folder);
    EXPECT_EQ(std::string(GetLibPath()), folder + "Ferrovane-Library/");
  }
  InitOSFileMngr(0, nullptr);
  EXPECT_EQ(std::string(gAppPath), folder);
}

// The per-user library follows the XDG base directory rules: XDG_DATA_HOME when it is an
// absolute path, else HOME's .local/share; an empty or relative value is ignored, and without
// an absolute HOME there is none.
TEST_F(AppPathTest, PerUserLibraryFollowsXDGDataHomeOrHome) {
  struct Case {
    const char* dataHome;  // null: unset
    const char* home;
    const char* user;
  };
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data/ferrovane/"},
      {"/x/data/", "/home/u", "/x/data/ferrovane/"},
      {nullptr, "/home/u", "/home/u/.local/share/ferrovane/"},
      {"", "/home/u", "/home/u/.local/share/ferrovane/"},
      {"rel/data", "/home/u/", "/home/u/.local/share/ferrovane/"},
      {"./data", "/", "/.local/share/ferrovane/"},
      {"/x/data", nullptr, "/x/data/ferrovane/"},
      {nullptr, nullptr, ""},
      {"", "", ""},
      {"rel/data", "home/u", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "XDG_DATA_HOME " << (c.dataHome ? c.dataHome : "unset")
                                    << ", HOME " << (c.home ? c.home : "unset"));
    SetVar("XDG_DATA_HOME", c.dataHome);
    SetVar("HOME", c.home);
    std::strcpy(gUserLibPath, "/earlier/ferrovane/");
    CaptureStdoutBegin();
    InitOSFileMngr(0, nullptr);
    EXPECT_EQ(CaptureStdoutEnd(), "");
    EXPECT_STREQ(GetUserLibPath(), c.user);
  }
  // A path that would not fit is not cut: there is no per-user library then.
  const std::string longHome = "/" + std::string(APP_PATH_MAX - 12, 'h');
  for (const char* var : {"XDG_DATA_HOME", "HOME"}) {
    SCOPED_TRACE(var);
    SetVar("XDG_DATA_HOME", nullptr);
    SetVar(var, longHome.c_str());
    CaptureStdoutBegin();
    InitOSFileMngr(0, nullptr);
    EXPECT_EQ(CaptureStdoutEnd(),
              "WARNING: InitOSFileMngr() per-user library path is too long; it is not used.\n");
    EXPECT_STREQ(GetUserLibPath(), "");
  }
}

// The per-user library's listings append to the caller's list; a per-user library without
// the folder asked for adds nothing and says nothing.
class UserListTest : public AppPathTest {
 protected:
  static constexpr int kCapacity = 4;
  void SetUp() override {
    AppPathTest::SetUp();
    data_ = MakeTempFolder();
    SetVar("XDG_DATA_HOME", data_.c_str());
    InitOSFileMngr(0, nullptr);
    user_ = data_ + "ferrovane/";
    ASSERT_EQ(std::string(GetUserLibPath()), user_);
    std::memset(list_, kGuard, sizeof(list_));
    std::strcpy(list_[0].name, "Shipped");
  }
  void TearDown() override {
    RemoveTree(data_);
    AppPathTest::TearDown();
  }
  // Lists the per-user "Layouts" after one entry; the new count and what was printed.
  int ListAfterOne(int max, std::string* out) {
    CaptureStdoutBegin();
    const int n = GetUserFileDefList(list_, 1, max, "Layouts", ".layout");
    *out = CaptureStdoutEnd();
    return n;
  }
  bool UntouchedFrom(int from) const {
    const char* p = reinterpret_cast<const char*>(&list_[from]);
    const char* end = reinterpret_cast<const char*>(&list_[kCapacity + 1]);
    for (; p < end; p++)
      if (*p != kGuard) return false;
    return true;
  }
  std::string data_, user_;
  FileDef list_[kCapacity + 1];
};

TEST_F(UserListTest, WithoutTheFolderNothingIsAddedOrSaid) {
  std::string out;
  EXPECT_EQ(ListAfterOne(kCapacity, &out), 1) << "no per-user library at all";
  EXPECT_EQ(out, "");
  WriteFile(user_ + "SLIF/Loop.slif", "x");
  EXPECT_EQ(ListAfterOne(kCapacity, &out), 1) << "a per-user library without Layouts/";
  EXPECT_EQ(out, "");
  WriteFile(user_ + "Layouts", "not a folder");
  EXPECT_EQ(ListAfterOne(kCapacity, &out), 1) << "Layouts is a file";
  EXPECT_EQ(out, "");
  gUserLibPath[0] = '\0';  // no per-user library path
  EXPECT_EQ(ListAfterOne(kCapacity, &out), 1);
  EXPECT_EQ(out, "");
  EXPECT_STREQ(list_[0].name, "Shipped");
  EXPECT_TRUE(UntouchedFrom(1));
}

TEST_F(UserListTest, EntriesFollowTheGivenOnesWithPathsInThePerUserLibrary) {
  WriteFile(user_ + "Layouts/Mine.layout/Layout.slif", "x");
  WriteFile(user_ + "Layouts/Attic.layout/Layout.slif", "x");
  WriteFile(user_ + "Layouts/Notes.txt", "x");
  std::string out;
  const int n = ListAfterOne(kCapacity, &out);
  EXPECT_EQ(out, "");
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(list_[0].name, "Shipped");
  EXPECT_STREQ(list_[1].name, "Attic");
  EXPECT_STREQ(list_[2].name, "Mine");
  EXPECT_STREQ(list_[2].relPath, "LayoutsMine.layout");
  EXPECT_EQ(std::string(list_[2].path), user_ + "Layouts/Mine.layout");
  EXPECT_TRUE(UntouchedFrom(3));
}

// A list that the shipped entries filled takes none of the per-user library's: a warning
// names the folder left out; one that fills up on the way stops at its capacity.
TEST_F(UserListTest, FullListLeavesThePerUserEntriesOutWithAWarning) {
  for (const char* name : {"A", "B", "C", "D"})
    WriteFile(user_ + "Layouts/" + name + ".layout/Layout.slif", "x");
  std::string out;
  EXPECT_EQ(ListAfterOne(1, &out), 1);
  EXPECT_EQ(out, "WARNING: GetUserFileDefList() reached fileMax = 1; '" + user_ +
                     "Layouts' is not listed\n");
  EXPECT_TRUE(UntouchedFrom(1));

  EXPECT_EQ(ListAfterOne(3, &out), 3);
  EXPECT_EQ(out, "WARNING: GetFileDefList() reached fileMax = 3\n");
  EXPECT_STREQ(list_[2].name, "B");
  EXPECT_TRUE(UntouchedFrom(3));
}

}  // namespace
