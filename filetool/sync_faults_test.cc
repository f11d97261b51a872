// Tests of sync under faults: killed at each of its writes, or out of disk space at each, a sync
// leaves both sides such that the next one ends where an undisturbed sync would have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "filetool/field_rules.h"
#include "filetool/plain_text.h"
#include "filetool/sync_command.h"
#include "filetool/sync_state.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

namespace fs = std::filesystem;
using testing::Encoded;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::Record;
using testing::WriteBytes;

std::string PhoneCard(std::string_view uid, std::string_view name) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + std::string(uid) + "\r\nFN:" + std::string(name) +
         "\r\nEMAIL:" + std::string(uid) + "@example.org\r\nTEL:(860) 555-0199\r\nEND:VCARD\r\n";
}

// Every file of a folder, by its path inside it.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder)] = ReadBytes(entry.path());
  }
  return files;
}

// A book and its folder after one sync, then changed on both sides: a record edited, one
// blanked, one added; a card changed, one deleted, one added. The next sync makes five writes:
// two card files renamed into place, one removed, the address file, the state.
void MakeBookWithChangesOnBothSides(const fs::path& at) {
  fs::create_directories(at / "cards");
  // Enough records that the file and the state take several pages of a small file system.
  std::vector<records::AddressRecord> book = {Record("ALICE"), Record("BOB"), Record("CAROL")};
  for (int n = 1; n <= 60; ++n) book.push_back(Record("FRIEND " + std::to_string(n)));
  WriteBytes(at / "address.dat", Encoded(book));
  WriteBytes(at / "cards" / "p.vcf", PhoneCard("phone-p", "Pat"));
  WriteBytes(at / "cards" / "q.vcf", PhoneCard("phone-q", "Quinn"));
  std::ostringstream err;
  ASSERT_TRUE(SyncWithFolder(
      {(at / "cards").string(), (at / "address.dat").string(), Prefer::kNeither, TodayText()}, err))
      << err.str();
  std::string bytes = ReadBytes(at / "address.dat");
  bytes.replace(records::kRecordLength, records::kRecordLength,
                records::EncodeRecord(Record("BOB", "PEORIA")));
  bytes.replace(2 * records::kRecordLength, records::kRecordLength, std::string(records::kRecordLength, ' '));
  WriteBytes(at / "address.dat", bytes + Encoded({Record("ERIN")}));
  WriteBytes(at / "cards" / "p.vcf", PhoneCard("phone-p", "Pat Changed"));
  fs::remove(at / "cards" / "q.vcf");
  WriteBytes(at / "cards" / "r.vcf", PhoneCard("phone-r", "Robin"));
}

// Runs the tool's sync in `at` through the shell with the environment settings before it; the
// wait status.
int RunSync(const fs::path& at, const std::string& environment = "") {
  return std::system(
      ("cd '" + at.string() + "' && " + environment + " '" FILETOOL_BINARY "' sync cards 2>>sync.log")
          .c_str());
}

bool KilledBySigkill(int status) {
  return (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
         (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
}

class SyncFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeBookWithChangesOnBothSides(directory.path() / "start");
    const fs::path undisturbed = directory.path() / "undisturbed";
    fs::copy(directory.path() / "start", undisturbed, fs::copy_options::recursive);
    ASSERT_EQ(RunSync(undisturbed), 0) << ReadBytes(undisturbed / "sync.log");
    expected = Contents(undisturbed);
    expected.erase("sync.log");
  }

  // A copy of the changed book for one run.
  fs::path Trial(const std::string& name) {
    const fs::path trial = directory.path() / name;
    fs::copy(directory.path() / "start", trial, fs::copy_options::recursive);
    return trial;
  }

  // The next sync finishes the work, and one more finds nothing to do.
  void ExpectConverged(const fs::path& trial) {
    ASSERT_EQ(RunSync(trial), 0) << ReadBytes(trial / "sync.log");
    std::map<std::string, std::string> got = Contents(trial);
    got.erase("sync.log");
    EXPECT_EQ(got, expected);
    fs::remove(trial / "sync.log");
    ASSERT_EQ(RunSync(trial), 0);
    EXPECT_THAT(ReadBytes(trial / "sync.log"), HasSubstr(": nothing to sync\n"));
  }

  testing::TestDirectory directory;
  std::map<std::string, std::string> expected;
};

TEST_F(SyncFaults, KilledAtEachWriteTheNextSyncConverges) {
  constexpr int kWrites = 5;
  for (int write = 1; write <= kWrites; ++write) {
    SCOPED_TRACE("killed after write " + std::to_string(write));
    const fs::path trial = Trial("killed-" + std::to_string(write));
    ASSERT_TRUE(KilledBySigkill(RunSync(trial, "MAPLECARDS_SYNC_STOP_AFTER=" + std::to_string(write))));
    ExpectConverged(trial);
  }
  // Past the last write the sync is not stopped at all.
  EXPECT_EQ(RunSync(Trial("not-killed"), "MAPLECARDS_SYNC_STOP_AFTER=" + std::to_string(kWrites + 1)), 0);
}

TEST_F(SyncFaults, OutOfDiskSpaceAtEachWriteTheNextSyncConverges) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  // A file system of its own, filled up but for `free` pages; freed again for the second sync.
  constexpr std::string_view kScript =
      "mkdir disk && mount -t tmpfs -o size=512k tmpfs disk || exit 99\n"
      "cp -a address.dat address.dat.sync cards disk/ && cd disk || exit 99\n"
      "dd if=/dev/zero of=filler bs=4096 2>/dev/null\n"
      "truncate -s -$(($1 * 4096)) filler\n"
      "\"$2\" sync cards 2>>../sync.log\n"
      "echo $? > ../first.rc\n"
      "rm -f ../address.dat ../address.dat.sync && rm -rf ../cards && cp -a address.dat address.dat.sync "
      "cards ../\n";
  std::set<std::string> failures;
  for (int free = 0; free <= 14; ++free) {
    SCOPED_TRACE(std::to_string(free) + " pages free");
    const fs::path trial = Trial("full-" + std::to_string(free));
    WriteBytes(trial / "on_full_disk.sh", std::string(kScript));
    const int status =
        std::system(("cd '" + trial.string() + "' && unshare -m --propagation private sh on_full_disk.sh " +
                     std::to_string(free) + " '" FILETOOL_BINARY "'")
                        .c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 99)
      GTEST_SKIP() << "cannot mount a small file system here";
    ASSERT_EQ(status, 0) << ReadBytes(trial / "sync.log");
    const std::string log = ReadBytes(trial / "sync.log");
    if (ReadBytes(trial / "first.rc") != "0\n") {
      EXPECT_THAT(log, HasSubstr("No space left on device")) << log;
      failures.insert(log.substr(0, log.find(": No space left on device")).ends_with(".sync") ? "state"
                      : log.find(".tmp:") != std::string::npos                                ? "card"
                                                               : "address file");
    }
    for (const char* name : {"on_full_disk.sh", "first.rc"}) fs::remove(trial / name);
    ExpectConverged(trial);
  }
  // The disk ran out at each kind of write.
  EXPECT_THAT(failures, ::testing::ElementsAre("address file", "card", "state"));
}

// Every name once, and only these: the records' and the card files' names.
std::multiset<std::string> RecordNames(const fs::path& file) {
  std::multiset<std::string> names;
  for (const records::AddressRecord& record : testing::Decoded(ReadBytes(file))) {
    if (!IsBlankRecord(record)) names.insert(std::string(TrimPadding(record.payee)));
  }
  return names;
}

std::multiset<std::string> CardNames(const fs::path& folder) {
  std::multiset<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string card = ReadBytes(entry.path());
    const std::size_t at = card.find("\nFN:") + 4;
    names.insert(Upper(card.substr(at, card.find('\r', at) - at)));
  }
  return names;
}

TEST(SyncBesideOtherWriters, ImportCompactThePhoneAndSyncsAtOnceLoseNothing) {
  testing::TestDirectory directory;
  const fs::path at = directory.path();
  WriteBytes(at / "address.dat", Encoded({Record("ALICE"), Record("BOB")}));
  fs::create_directories(at / "cards");
  constexpr int kRounds = 8;
  // Each round starts an import, a phone's new card, a compact and a sync together.
  const std::string script =
      "tool='" FILETOOL_BINARY
      "'\n"
      "for i in $(seq " +
      std::to_string(kRounds) +
      "); do\n"
      "  printf 'BEGIN:VCARD\\r\\nFN:Import %s\\r\\nEND:VCARD\\r\\n' $i |"
      " \"$tool\" import --format vcard --relation friend 2>>tool.log &\n"
      "  printf 'BEGIN:VCARD\\r\\nUID:phone-%s\\r\\nFN:Phone %s\\r\\nEND:VCARD\\r\\n' $i $i >"
      " cards/phone-$i.vcf.tmp && mv cards/phone-$i.vcf.tmp cards/phone-$i.vcf &\n"
      "  \"$tool\" compact --sort name 2>>tool.log &\n"
      "  \"$tool\" sync cards 2>>tool.log &\n"
      "done\n"
      "wait\n";
  WriteBytes(at / "rounds.sh", script);
  ASSERT_EQ(std::system(("cd '" + at.string() + "' && sh rounds.sh").c_str()), 0);
  ASSERT_EQ(RunSync(at), 0) << ReadBytes(at / "sync.log") << ReadBytes(at / "tool.log");

  std::multiset<std::string> expected = {"ALICE", "BOB"};
  for (int i = 1; i <= kRounds; ++i) {
    expected.insert("IMPORT " + std::to_string(i));
    expected.insert("PHONE " + std::to_string(i));
  }
  EXPECT_EQ(RecordNames(at / "address.dat"), expected) << ReadBytes(at / "tool.log");
  EXPECT_EQ(CardNames(at / "cards"), expected) << ReadBytes(at / "tool.log");
  fs::remove(at / "sync.log");
  ASSERT_EQ(RunSync(at), 0);
  EXPECT_THAT(ReadBytes(at / "sync.log"), HasSubstr(": nothing to sync\n"));
}

}  // namespace
}  // namespace filetool
