// Shared pieces of the end-to-end tests: starting the real binary in a scratch folder, keys, files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "testing/pty_session.h"

namespace e2e {

using pty::ProcessState;
using pty::PtySession;
using pty::SessionOptions;
using pty::ShownCell;

// The menu bar as row 5 shows it at the top.
inline constexpr std::string_view kMenuBar =
    "  HELP    ADDRESS    SEARCH    PRINT    MODEM-SETUP        INFO..     QUIT      ";

inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kF10 = "\x1b[21~";

// The environment the programs run in under test: an xterm, UTF-8, and printer and ports that are
// files in the folder.
std::vector<std::string> ProgramEnvironment(const std::string& dir);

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

// What a shell command gave: its exit status (-1 when it did not exit) and its standard output
// and error together.
struct Ran {
  int status;
  std::string output;
};
Ran RunCommand(const std::string& command);
bool OnPath(const std::string& program);

}  // namespace e2e
