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

using testing::ToolProcess;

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
