// Shared pieces of the end-to-end tests: starting the real binary in a scratch folder, keys, files.
#include "tests/e2e/e2e_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <vector>

#include "testing/scratch_files.h"

namespace e2e {

// Sets up and inspects runs of the real binary for the end-to-end tests. A test makes a scratch
// folder, passes it to ProgramOptions to get the session's command line and environment, and after
// the run reads back what the shell wrapper left there. The recorded exit code and terminal
// settings mean something only once the session has ended, since the wrapper writes them last.
std::vector<std::string> ProgramEnvironment(const std::string& dir) {
  return {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "MAPLECARDS_PRINTER=" + dir + "/printer.out",
          "MAPLECARDS_COM1=" + dir + "/com1.out", "MAPLECARDS_COM2=" + dir + "/com2.out"};
}

SessionOptions ProgramOptions(const std::string& dir, std::vector<std::string> args,
                              std::vector<std::string> env) {
  SessionOptions options;
  options.workdir = dir;
  // The binary's path becomes $0 and the arguments pushed below become "$@", so the shell never
  // splits them. The semicolons let both later records be written even when the program fails.
  // WrappedOptions edits this script as argv[2] and searches for the quoted "$0" "$@" text.
  options.argv = {"/bin/sh", "-c",
                  "stty -g > stty.before; \"$0\" \"$@\"; echo $? > exit.code; stty -g > stty.after",
                  MAPLECARDS_BINARY};
  for (std::string& a : args) options.argv.push_back(std::move(a));
  options.env = ProgramEnvironment(dir);
  for (std::string& e : env) options.env.push_back(std::move(e));
  return options;
}

namespace {

// The scratch folders of this test process, removed when it ends (ctest runs one test a process).
class ScratchDirs {
 public:
  ~ScratchDirs() {
    for (const std::filesystem::path& dir : dirs_) {
      // The error_code overload reports a failed removal without throwing out of the destructor.
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  }
  void Add(std::filesystem::path dir) { dirs_.push_back(std::move(dir)); }

 private:
  std::vector<std::filesystem::path> dirs_;
};

ScratchDirs& TheScratchDirs() {
  static ScratchDirs dirs;
  return dirs;
}

}  // namespace

std::string MakeScratchDir(std::string_view name) {
  // The process id keeps tests running in parallel apart; a leftover folder under a reused id is
  // cleared first.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("maplecards_e2e_" + std::string(name) + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TheScratchDirs().Add(dir);
  return dir.string();
}

std::string ReadFile(const std::string& path) { return test_support::ReadBytes(path); }

void WriteFile(const std::string& path, std::string_view bytes) {
  test_support::WriteBytes(path, std::string(bytes));
}

int RecordedExitCode(const std::string& dir) {
  std::string text = ReadFile(dir + "/exit.code");
  // stoi stops at the newline echo adds, so "1\n" gives 1.
  return text.empty() ? -1 : std::stoi(text);
}

bool SttyRestored(const std::string& dir) {
  std::string before = ReadFile(dir + "/stty.before");
  // Two empty records would compare equal, so an empty first one counts as not restored.
  return !before.empty() && before == ReadFile(dir + "/stty.after");
}

std::string TodayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

Ran RunCommand(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, {}};
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

bool OnPath(const std::string& program) {
  return RunCommand("command -v " + program + " >/dev/null").status == 0;
}

}  // namespace e2e
