// Tests of the real binary against rival writers and sudden death: a compact that replaces the file
// while another writer waits for it, SIGKILL at any moment of an import. The tool's test hook
// (MAPLECARDS_FILE_STOP_AT) stops it at the moment a test needs.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "filetool/field_rules.h"
#include "filetool/test_support.h"
#include "filetool/vcard_writer.h"

namespace filetool {
namespace {

using testing::Decoded;
using ::testing::ElementsAre;
using testing::Encoded;
using testing::ReadBytes;
using testing::Record;
using testing::WriteBytes;

using testing::Vcards;

std::vector<std::string> Names(const std::string& bytes) { return testing::Payees(bytes); }

// The binary started with the arguments, standard input from `input` (or /dev/null) and its
// messages into `messages`; `stopAt` goes to the test hook. Killed if the test ends before it.
class ToolProcess {
 public:
  ToolProcess(const std::vector<std::string>& args, const std::string& input, const std::string& messages,
              const std::string& stopAt = "")
      : pid_(fork()) {
    if (pid_ != 0) return;
    const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    const int err = open(messages.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(err, 2);
    if (stopAt.empty()) {
      unsetenv("MAPLECARDS_FILE_STOP_AT");
    } else {
      setenv("MAPLECARDS_FILE_STOP_AT", stopAt.c_str(), 1);
    }
    std::vector<char*> argv{const_cast<char*>(FILETOOL_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(FILETOOL_BINARY, argv.data());
    _exit(127);
  }
  ~ToolProcess() { Kill(); }
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // Waits until it has stopped itself at its hook; false when it ended instead.
  bool Stopped() { return Wait() < 0; }
  void Continue() { kill(pid_, SIGCONT); }

  // Lets it run to its end, continuing it at every stop; its exit status.
  int Finish() {
    for (;;) {
      Continue();
      if (const int status = Wait(); status >= 0) return status;
    }
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  // The exit status (128 + the signal for one that ended it), or -1 while it is stopped.
  int Wait() {
    int status = 0;
    if (waitpid(pid_, &status, WUNTRACED) != pid_) return 999;
    if (WIFSTOPPED(status)) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pid_t pid_;
};

// What the program's add does: the lock, the file the name gives now, one record at its end.
void AddAsTheProgramDoes(const std::string& path, const records::AddressRecord& record) {
  const int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  const std::string bytes = records::EncodeRecord(record);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), lseek(fd, 0, SEEK_END)),
            static_cast<ssize_t>(bytes.size()));
  close(fd);
}

TEST(RivalWriters, ImportNeverWritesIntoAFileThatACompactReplaced) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string messages = directory.File("messages");
  WriteBytes(path, Encoded({Record("CARL"), testing::BlankRecord(), Record("ANN")}));
  WriteBytes(directory.File("one.vcf"), Vcards({Record("BEN")}));

  ToolProcess compact({"compact", "--sort", "name", path}, "", messages, "before-rename");
  ASSERT_TRUE(compact.Stopped());
  // The import opens the file the compact is about to replace, then waits for its lock.
  ToolProcess import({"import", "--format", "vcard", path}, directory.File("one.vcf"), messages, "opened");
  ASSERT_TRUE(import.Stopped());
  import.Continue();
  EXPECT_EQ(compact.Finish(), 0) << ReadBytes(messages);
  EXPECT_EQ(import.Finish(), 0) << ReadBytes(messages);
  EXPECT_THAT(Names(ReadBytes(path)), ElementsAre("ANN", "CARL", "BEN")) << ReadBytes(messages);
}

TEST(RivalWriters, TwoOverlappingCompactsKeepACardAddedBetweenThem) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string messages = directory.File("messages");
  WriteBytes(path, Encoded({Record("CARL"), testing::BlankRecord(), Record("ANN")}));

  ToolProcess first({"compact", path}, "", messages, "before-rename");
  ASSERT_TRUE(first.Stopped());
  ToolProcess second({"compact", "--sort", "name", path}, "", messages, "opened");
  ASSERT_TRUE(second.Stopped());
  EXPECT_EQ(first.Finish(), 0) << ReadBytes(messages);
  AddAsTheProgramDoes(path, Record("DORA"));
  EXPECT_EQ(second.Finish(), 0) << ReadBytes(messages);
  EXPECT_THAT(Names(ReadBytes(path)), ElementsAre("ANN", "CARL", "DORA")) << ReadBytes(messages);
}

// Kills a long import at its hook points and at moments spread over its run: after each kill the
// file is the old one or the old one with every card, and the next import is not disturbed.
TEST(SuddenDeath, AKilledImportLeavesTheOldFileOrTheWholeImport) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string messages = directory.File("messages");
  const std::string input = directory.File("cards.vcf");
  const std::string old = Encoded({Record("FIRST"), Record("SECOND")}) + "PART";
  constexpr std::size_t kCards = 30000;
  std::vector<records::AddressRecord> cards;
  for (std::size_t i = 0; i < kCards; ++i) cards.push_back(Record("CARD " + std::to_string(i)));
  WriteBytes(input, Vcards(cards));
  const std::vector<std::string> import = {"import", "--format", "vcard", path};

  const auto check = [&](const std::string& moment) {
    SCOPED_TRACE(moment);
    const std::string now = ReadBytes(path);
    if (now == old) return false;
    const std::size_t whole = 3 * records::kRecordLength;
    EXPECT_EQ(now.size(), whole + kCards * records::kRecordLength);
    EXPECT_EQ(now.substr(0, old.size()), old);
    const std::vector<std::string> names = Names(now);
    EXPECT_EQ(names.size(), kCards + 3);
    for (std::size_t i = 0; i < kCards && i + 3 < names.size(); ++i) {
      if (names[i + 3] != "CARD " + std::to_string(i)) {
        ADD_FAILURE() << "record " << i + 4 << " is " << names[i + 3];
        break;
      }
    }
    return true;
  };

  WriteBytes(path, old);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(ToolProcess(import, input, messages).Finish(), 0) << ReadBytes(messages);
  const auto runTime = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(check("a whole run"));

  for (const char* point : {"opened", "locked", "before-rename", "renamed"}) {
    WriteBytes(path, old);
    ToolProcess child(import, input, messages, point);
    ASSERT_TRUE(child.Stopped()) << point;
    child.Kill();
    check(std::string("killed at ") + point);
  }
  constexpr int kMoments = 16;
  for (int k = 1; k <= kMoments; ++k) {
    WriteBytes(path, old);
    ToolProcess child(import, input, messages);
    std::this_thread::sleep_for(runTime * k / kMoments);
    child.Kill();
    check("killed after " + std::to_string(k) + "/" + std::to_string(kMoments) + " of a run");
  }

  WriteBytes(path, old);
  ASSERT_EQ(ToolProcess(import, input, messages).Finish(), 0) << ReadBytes(messages);
  EXPECT_TRUE(check("a run after the kills"));
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("address.dat", "cards.vcf", "messages"))
      << "the copies the killed runs left behind are gone";
}

}  // namespace
}  // namespace filetool
