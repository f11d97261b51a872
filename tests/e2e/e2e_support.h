// Shared pieces of the end-to-end tests: starting the real binary in a scratch folder, keys, files.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/pty_session.h"

namespace e2e {

using pty::ProcessState;
using pty::PtySession;
using pty::SessionOptions;
using pty::ShownCell;

inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kF10 = "\x1b[21~";

// Options that run the binary through a shell that records `stty -g` before and after it and
// its exit code, so a test can check the terminal was restored.
SessionOptions ProgramOptions(const std::string& dir, std::vector<std::string> args = {},
                              std::vector<std::string> env = {});

// The directory of a fresh, empty scratch folder for one test.
std::string MakeScratchDir(std::string_view name);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

// The program's exit code as the wrapper recorded it, or -1.
int RecordedExitCode(const std::string& dir);
// Whether the terminal settings after the run equal those before it.
bool SttyRestored(const std::string& dir);

// Today's date as the program writes it: MM-DD-YYYY.
std::string TodayText();

}  // namespace e2e
