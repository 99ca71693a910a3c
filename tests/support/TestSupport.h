// Helpers shared by the test programs: fixture paths, captured standard output, temporary
// folders, and running the scanner over an in-memory text.
#pragma once

#include <cstdio>
#include <string>

// Full path of a fixture file under tests/fixtures.
std::string FixturePath(const std::string& rel);

// Captures what the code under test prints to standard output between Begin and End.
void CaptureStdoutBegin();
std::string CaptureStdoutEnd();

// Inside a death test: what the child prints to standard output goes to standard error,
// where the death test's pattern is matched.
void StdoutToStderr();

// A fresh empty folder under the system's temporary folder, ending with "/"; removed with
// everything in it by RemoveTree.
std::string MakeTempFolder();
void RemoveTree(const std::string& path);
// What a shell command printed (standard output and error together) and its exit status
// (-1 when it did not exit normally).
struct CommandResult {
  int status = -1;
  std::string out;
};
CommandResult RunCommand(const std::string& command);

// Writes a file (creating parent folders).
void WriteFile(const std::string& path, const std::string& text);

// Opens text as a read stream and attaches it to the file feeder and a fresh scanner.
// The stream stays open until the next call or CloseTextFeed.
void FeedText(const std::string& text);
void CloseTextFeed();
