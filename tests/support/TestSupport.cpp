/*
 * Redirects output, handles temporary files and feeds text to the scanner. Capturing swaps file
 * descriptor 1 for a temporary file and later puts it back. One saved descriptor and one file name
 * are kept, so each Begin needs its End and captures cannot nest. The text feed likewise keeps a
 * single stream and its text in statics.
 */
#include "TestSupport.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FileFeeder.h"
#include "XMLScanner.h"

std::string FixturePath(const std::string& rel) {
  return std::string(FERROVANE_TEST_FIXTURES) + "/" + rel;
}

static int gSavedStdout = -1;
static std::string gCaptureFile;

void CaptureStdoutBegin() {
  // Text already buffered must reach the old output before descriptor 1 changes.
  std::fflush(stdout);
  char name[] = "/tmp/ferrovane-out-XXXXXX";
  const int fd = mkstemp(name);
  gCaptureFile = name;
  gSavedStdout = dup(1);
  dup2(fd, 1);
  close(fd);
}

std::string CaptureStdoutEnd() {
  std::fflush(stdout);
  dup2(gSavedStdout, 1);
  close(gSavedStdout);
  std::ifstream in(gCaptureFile, std::ios::binary);
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(gCaptureFile.c_str());
  return out;
}

void StdoutToStderr() {
  std::fflush(stdout);
  dup2(2, 1);
}

std::string MakeTempFolder() {
  char name[] = "/tmp/ferrovane-test-XXXXXX";
  const char* dir = mkdtemp(name);
  return std::string(dir ? dir : "/tmp") + "/";
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  // The error code overload lets a failed removal pass without throwing.
  std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

static FILE* gFeedFile = nullptr;
static std::string gFeedText;

void CloseTextFeed() {
  if (gFeedFile) std::fclose(gFeedFile);
  gFeedFile = nullptr;
}

void FeedText(const std::string& text) {
  // The old stream reads directly from gFeedText's memory, so it must be closed before that text
  // is replaced.
  CloseTextFeed();
  gFeedText = text;
  // fmemopen of an empty buffer is not portable; a one-byte buffer read as zero bytes is.
  gFeedFile = fmemopen(gFeedText.empty() ? const_cast<char*>("") : &gFeedText[0],
                       gFeedText.empty() ? 0 : gFeedText.size(), "r");
  if (!gFeedFile) gFeedFile = fmemopen(const_cast<char*>(" "), 1, "r");
  InitFileFeeder(gFeedFile);
  InitXMLScanner(0);
}

CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  // The defaults stand when the command cannot be started: status -1 and no output.
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}
