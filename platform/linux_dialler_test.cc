// The Linux dialler: a program found on PATH that gets the number as its one argument, off the
// terminal, and how its run ended.
#include "platform/linux_dialler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "testing/scratch_files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Kind = DialOutcome::Kind;

// A scratch folder that is the only place on PATH, put back afterwards.
class LinuxDiallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) oldPath_ = path;
    ::setenv("PATH", (dir_.path().string() + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override {
    if (oldPath_) ::setenv("PATH", oldPath_->c_str(), 1);
  }

  // A dialler script of that name in the folder; `body` runs in /bin/sh with the number in $1.
  void WriteDialler(const std::string& name, const std::string& body) {
    const fs::path path = dir_.path() / name;
    test_support::WriteBytes(path.string(), "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
  }
  std::string Read(const std::string& name) const { return test_support::ReadBytes(dir_.File(name)); }
  bool Exists(const std::string& name) const { return fs::exists(dir_.path() / name); }

  test_support::TestDirectory dir_;
  std::optional<std::string> oldPath_;
};

TEST_F(LinuxDiallerTest, TheNumberIsTheOneArgumentOfAProgramOffTheTerminal) {
  // An open descriptor of the program's, as the terminal or the address file would be.
  const int held = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 3);
  // The program ignores SIGPIPE; the dialler must not inherit that.
  const auto oldPipe = ::signal(SIGPIPE, SIG_IGN);
  const std::string out = dir_.File("seen");
  WriteDialler("call-phone",
               "outputs=$(readlink /proc/$$/fd/1 /proc/$$/fd/2)\n"
               "{ echo \"$#|$1\"\n"
               "  echo $outputs\n"
               "  [ -t 0 ] && echo stdin-terminal\n"
               "  ( : </dev/tty ) 2>/dev/null && echo has-terminal\n"
               "  [ -e /proc/$$/fd/" +
                   std::to_string(held) +
                   " ] && echo inherited\n"
                   "  sed -n 's/^SigIgn:\t//p' /proc/$$/status\n"
                   "} > '" +
                   out + "'\necho noise; echo more noise >&2");
  LinuxDialler dialler("call-phone");
  const DialOutcome outcome = dialler.Dial("tel:+1-212-555-1234;$(touch x)`touch y`");
  ::signal(SIGPIPE, oldPipe);
  ::close(held);
  EXPECT_EQ(outcome.kind, Kind::kTaken);
  const std::string seen = Read("seen");
  const std::size_t ignoredAt = seen.rfind('\n', seen.size() - 2) + 1;
  EXPECT_EQ(seen.substr(0, ignoredAt), "1|tel:+1-212-555-1234;$(touch x)`touch y`\n/dev/null /dev/null\n");
  // The signals the dialler starts with ignored (glibc's spawn leaves two of its own there).
  const unsigned long long ignored = std::stoull(seen.substr(ignoredAt), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u);
  EXPECT_FALSE(Exists("x") || Exists("y"));
}

TEST_F(LinuxDiallerTest, SaysHowARunThatWentWrongEnded) {
  WriteDialler("busy", "exit 3");
  WriteDialler("crash", "kill -9 $$");
  test_support::WriteBytes(dir_.File("not-a-program"), "#!/bin/sh\n");
  struct Case {
    std::string program;
    DialOutcome expected;
  } cases[] = {
      {"busy", {Kind::kFailed, 3}},
      {"crash", {Kind::kKilled, SIGKILL}},
      {"no-such-dialler", {Kind::kNotStarted, ENOENT}},
      {dir_.File("not-a-program"), {Kind::kNotStarted, EACCES}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    LinuxDialler dialler(c.program);
    const DialOutcome outcome = dialler.Dial("tel:555-1234");
    EXPECT_EQ(outcome.kind, c.expected.kind);
    EXPECT_EQ(outcome.code, c.expected.code);
  }
}

TEST_F(LinuxDiallerTest, ADiallerThatStaysIsLeftToRunAndReapedWhenItHasEnded) {
  // A softphone that stays while its call goes on: until the test hangs up through the FIFO.
  const std::string hangUp = dir_.File("hang-up");
  WriteDialler("softphone", "[ -p '" + hangUp + "' ] || exit 0\nread line < '" + hangUp + "'\ntouch '" +
                                dir_.File("ended") + "'");
  ASSERT_EQ(::mkfifo(hangUp.c_str(), 0600), 0);
  LinuxDialler dialler("softphone", std::chrono::milliseconds(100));
  EXPECT_EQ(dialler.Dial("tel:555-1234").kind, Kind::kTaken);
  EXPECT_FALSE(Exists("ended")) << "the call still goes on";

  // The call ends; a later dial reaps it (a zombie stays waitable until then), and no child of
  // the dialler is left behind.
  test_support::WriteBytes(hangUp, "\n");
  fs::remove(hangUp);
  bool reaped = false;
  for (int i = 0; i < 500 && !reaped; ++i) {
    EXPECT_EQ(dialler.Dial("tel:555-1234").kind, Kind::kTaken);
    siginfo_t info{};
    reaped = ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD;
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(reaped);
  EXPECT_TRUE(Exists("ended"));
}

}  // namespace
}  // namespace platform
