// Tests of sync under faults: killed at each of its writes, stopped by a card file another program
// changed, or out of disk space at each, a sync leaves both sides such that the next one, after
// edits on either side, ends where an undisturbed sync and the same edits would have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "filetool/field_rules.h"
#include "filetool/plain_text.h"
#include "filetool/sync_command.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

namespace fs = std::filesystem;
using testing::Encoded;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::Record;
using testing::WriteBytes;

// A phone's card: its home and mobile numbers the same, the mobile one preferred, which the record
// holds; only the state tells the sync which of the two to rewrite.
std::string PhoneCard(std::string_view uid, std::string_view name, std::string_view more = "") {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + std::string(uid) + "\r\nFN:" + std::string(name) +
         "\r\nEMAIL:" + std::string(uid) +
         "@example.org\r\nTEL;TYPE=HOME:(860) 555-0199\r\nTEL;TYPE=CELL;TYPE=pref:(860) 555-0199\r\n" +
         std::string(more) + "END:VCARD\r\n";
}

// Every file of a folder, by its path inside it.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder)] = ReadBytes(entry.path());
  }
  return files;
}

// The files that differ, each with the first bytes where it does.
std::string Differences(const std::map<std::string, std::string>& got,
                        const std::map<std::string, std::string>& expected) {
  std::string text;
  std::set<std::string> names;
  for (const auto* files : {&got, &expected}) {
    for (const auto& [name, bytes] : *files) names.insert(name);
  }
  for (const std::string& name : names) {
    const auto a = got.find(name);
    const auto b = expected.find(name);
    if (a == got.end() || b == expected.end()) {
      text += name + (a == got.end() ? ": missing\n" : ": not expected\n");
      continue;
    }
    if (a->second == b->second) continue;
    std::size_t at = 0;
    while (at < a->second.size() && at < b->second.size() && a->second[at] == b->second[at]) ++at;
    const std::size_t from = at < 80 ? 0 : at - 80;
    text += name + " differs at byte " + std::to_string(at) + ":\n  got      " +
            ::testing::PrintToString(a->second.substr(from, 240)) + "\n  expected " +
            ::testing::PrintToString(b->second.substr(from, 240)) + "\n";
  }
  return text;
}

// Writes a file as vdirsyncer does: a new file renamed over the old one.
void Replace(const fs::path& file, const std::string& bytes) {
  WriteBytes(file.string() + ".new", bytes);
  fs::rename(file.string() + ".new", file);
}

// A book and its folder after one sync, then changed on both sides: records edited, one
// blanked, one added; cards changed, one deleted, one added. The next sync makes seven writes:
// the state with what it is about to write, three card files renamed into place (the phone's
// card with its photo among them), one removed, the address file, the state. The photo and the
// blank records make a card file and the address file each the largest write of the sync, so
// that the disk can run out at any kind.
void MakeBookWithChangesOnBothSides(const fs::path& at) {
  fs::create_directories(at / "cards");
  std::vector<records::AddressRecord> book = {Record("ALICE"), Record("BOB"), Record("CAROL")};
  for (int n = 1; n <= 60; ++n) book.push_back(Record("FRIEND " + std::to_string(n)));
  book.insert(book.end(), 500, testing::BlankRecord());
  WriteBytes(at / "address.dat", Encoded(book));
  WriteBytes(at / "cards" / "p.vcf", PhoneCard("phone-p", "Pat"));
  WriteBytes(at / "cards" / "q.vcf", PhoneCard("phone-q", "Quinn"));
  WriteBytes(at / "cards" / "v.vcf",
             PhoneCard("phone-v", "Val", "PHOTO;ENCODING=b;TYPE=JPEG:" + std::string(60000, 'A') + "\r\n"));
  // A card the record cannot take, which every sync remembers.
  WriteBytes(at / "cards" / "n.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-n\r\nFN:\r\nEND:VCARD\r\n");
  std::ostringstream err;
  ASSERT_TRUE(SyncWithFolder(
      {(at / "cards").string(), (at / "address.dat").string(), Prefer::kNeither, TodayText(), false}, err))
      << err.str();
  std::string bytes = ReadBytes(at / "address.dat");
  const auto put = [&](std::size_t number, const records::AddressRecord& record) {
    bytes.replace((number - 1) * records::kRecordLength, records::kRecordLength,
                  records::EncodeRecord(record));
  };
  put(2, Record("BOB", "PEORIA"));
  put(3, testing::BlankRecord());
  put(book.size() + 3, Record("VAL", "SALEM"));  // the phone's cards came after the blank records
  WriteBytes(at / "address.dat", bytes + Encoded({Record("ERIN")}));
  WriteBytes(at / "cards" / "p.vcf", PhoneCard("phone-p", "Pat Changed"));
  fs::remove(at / "cards" / "q.vcf");
  WriteBytes(at / "cards" / "r.vcf", PhoneCard("phone-r", "Robin"));
}

// The writes of the sync after MakeBookWithChangesOnBothSides.
constexpr int kWrites = 7;

// Runs the tool's sync in `at` through the shell with the environment settings before it; the
// wait status.
int RunSync(const fs::path& at, const std::string& environment = "") {
  return std::system(
      ("cd '" + at.string() + "' && " + environment + " '" FILETOOL_BINARY "' sync cards 2>>sync.log")
          .c_str());
}

int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

bool KilledBySigkill(int status) {
  return (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
         (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
}

// Edits a user makes between two syncs, on both sides at once, each only where it finds what it
// edits; the names of those made.
using Edits = std::function<std::set<std::string>(const fs::path& at, const std::set<std::string>* only)>;

// The record of that name gets a city (and a line number), as the program's Edit Record saves it.
bool EditRecord(const fs::path& at, std::string_view name, std::string_view city,
                std::string_view phone = {}) {
  std::string bytes = ReadBytes(at / "address.dat");
  for (std::size_t at_ = 0; at_ < bytes.size(); at_ += records::kRecordLength) {
    records::AddressRecord record =
        records::DecodeRecord(std::string_view(bytes).substr(at_, records::kRecordLength));
    if (TrimPadding(record.payee) != name) continue;
    record.city = city;
    if (!phone.empty()) record.phone = phone;
    record.date = "01-02-2027";
    bytes.replace(at_, records::kRecordLength, records::EncodeRecord(record));
    WriteBytes(at / "address.dat", bytes);
    return true;
  }
  return false;
}

// The card file holding every one of `marks` (not a temporary file a killed sync left).
std::optional<fs::path> CardWith(const fs::path& at, const std::vector<std::string>& marks) {
  for (const auto& entry : fs::directory_iterator(at / "cards")) {
    if (entry.path().extension() != ".vcf") continue;
    const std::string card = ReadBytes(entry.path());
    if (std::all_of(marks.begin(), marks.end(),
                    [&](const std::string& mark) { return card.find(mark) != std::string::npos; }))
      return entry.path();
  }
  return std::nullopt;
}

// That card file gets `from` replaced with `to`, as a phone edits it.
bool EditCard(const fs::path& at, const std::vector<std::string>& marks, const std::string& from,
              const std::string& to) {
  const std::optional<fs::path> file = CardWith(at, marks);
  if (!file) return false;
  std::string card = ReadBytes(*file);
  card.replace(card.find(from), from.size(), to);
  Replace(*file, card);
  return true;
}

// Each edit by its name: made when `only` is null or names it.
std::set<std::string> MakeEdits(const std::set<std::string>* only,
                                const std::vector<std::pair<std::string, std::function<bool()>>>& edits) {
  std::set<std::string> made;
  for (const auto& [name, edit] : edits) {
    if ((only == nullptr || only->contains(name)) && edit()) made.insert(name);
  }
  return made;
}

// Edits of what the interrupted sync read and did not write, and of what it wrote: on one card,
// only one side is edited, so that no conflict is the user's own.
std::set<std::string> EditWhatTheSyncRead(const fs::path& at, const std::set<std::string>* only) {
  return MakeEdits(
      only,
      {{"record BOB", [&] { return EditRecord(at, "BOB", "CHICAGO"); }},
       {"record ALICE", [&] { return EditRecord(at, "ALICE", "GARY"); }},
       {"record VAL", [&] { return EditRecord(at, "VAL", "SALEM", "0201"); }},
       // A new record whose card is written: the edit must reach that card, not a second one.
       {"record ERIN", [&] { return CardWith(at, {"FN:ERIN\r\n"}) && EditRecord(at, "ERIN", "DENVER"); }},
       {"card Pat", [&] { return EditCard(at, {"FN:Pat Changed\r\n"}, "FN:Pat Changed", "FN:Pat Edited"); }},
       {"card Robin", [&] { return EditCard(at, {"FN:Robin\r\n"}, "FN:Robin", "FN:Robin Edited"); }},
       {"card FRIEND 1",
        [&] { return EditCard(at, {"FN:FRIEND 1\r\n"}, "NOTE:MET AT THE FAIR", "NOTE:SEEN AT THE FAIR"); }}});
}

std::set<std::string> EditWhatTheSyncWrote(const fs::path& at, const std::set<std::string>* only) {
  return MakeEdits(
      only,
      {{"record PAT CHANGED", [&] { return EditRecord(at, "PAT CHANGED", "ELGIN", "0200"); }},
       {"record ROBIN", [&] { return EditRecord(at, "ROBIN", "FARGO"); }},
       {"card BOB",
        [&] {
          return EditCard(at, {"FN:BOB\r\n", ";PEORIA;"}, "NOTE:MET AT THE FAIR", "NOTE:MOVED TO PEORIA");
        }},
       {"card ERIN", [&] { return EditCard(at, {"FN:ERIN\r\n"}, "NOTE:MET AT THE FAIR", "NOTE:NEW"); }},
       {"card Val", [&] {
          return EditCard(at, {"FN:Val\r\n", ";SALEM;"}, "FN:Val", "FN:Val Lee");
        }}});
}

class SyncFaults : public ::testing::Test {
 protected:
  void SetUp() override { MakeBookWithChangesOnBothSides(directory.path() / "start"); }

  // A copy of the changed book for one run.
  fs::path Trial(const std::string& name) {
    const fs::path trial = directory.path() / name;
    fs::copy(directory.path() / "start", trial, fs::copy_options::recursive);
    return trial;
  }

  // What both sides hold after an undisturbed sync (after the phone's change that stopped the
  // trial's, when there was one), the edits made in the trial, and one more sync.
  std::map<std::string, std::string> Undisturbed(const std::string& name, const Edits& edits,
                                                 const std::set<std::string>& made,
                                                 const std::function<void(const fs::path&)>& meanwhile,
                                                 int& status) {
    const fs::path undisturbed = Trial(name + "-undisturbed");
    if (meanwhile) meanwhile(undisturbed);
    RunSync(undisturbed);
    EXPECT_EQ(edits(undisturbed, &made), made) << "every edit made in the trial can be made here";
    status = ExitStatus(RunSync(undisturbed));
    std::map<std::string, std::string> files = Contents(undisturbed);
    files.erase("sync.log");
    return files;
  }

  // After the edits, the next sync ends where an undisturbed one would, and one more has nothing
  // to do.
  void ExpectConverged(const fs::path& trial, const Edits& edits,
                       const std::function<void(const fs::path&)>& meanwhile = {}) {
    const std::set<std::string> made = edits(trial, nullptr);
    int expectedStatus = 0;
    const std::map<std::string, std::string> expected =
        Undisturbed(trial.filename().string(), edits, made, meanwhile, expectedStatus);
    EXPECT_EQ(ExitStatus(RunSync(trial)), expectedStatus) << ReadBytes(trial / "sync.log");
    std::map<std::string, std::string> got = Contents(trial);
    got.erase("sync.log");
    EXPECT_TRUE(got == expected) << "edits " << ::testing::PrintToString(made) << "\n"
                                 << Differences(got, expected) << ReadBytes(trial / "sync.log");
    fs::remove(trial / "sync.log");
    EXPECT_EQ(ExitStatus(RunSync(trial)), expectedStatus);
    if (expectedStatus == 0) {
      EXPECT_THAT(ReadBytes(trial / "sync.log"),
                  HasSubstr(": nothing to sync; 1 card not taken, as reported before\n"));
    }
  }

  testing::TestDirectory directory;
};

TEST_F(SyncFaults, KilledAtEachWriteThenEditedTheNextSyncConverges) {
  const std::pair<const char*, Edits> kEdits[] = {{"read", EditWhatTheSyncRead},
                                                  {"wrote", EditWhatTheSyncWrote}};
  for (int write = 1; write <= kWrites; ++write) {
    for (const auto& [name, edits] : kEdits) {
      SCOPED_TRACE("killed after write " + std::to_string(write) + ", then edited what the sync " + name);
      const fs::path trial = Trial("killed-" + std::to_string(write) + "-" + name);
      ASSERT_TRUE(KilledBySigkill(RunSync(trial, "MAPLECARDS_SYNC_STOP_AFTER=" + std::to_string(write))));
      ExpectConverged(trial, edits);
    }
  }
  // Past the last write the sync is not stopped at all.
  EXPECT_EQ(RunSync(Trial("not-killed"), "MAPLECARDS_SYNC_STOP_AFTER=" + std::to_string(kWrites + 1)), 0);
}

// vdirsyncer writes a card the sync is about to replace or remove: the sync stops there, and
// what it wrote before is known.
TEST_F(SyncFaults, StoppedByACardChangedMeanwhileThenEditedTheNextSyncConverges) {
  const struct {
    const char* name;
    std::vector<std::string> marks;  // of the card the phone changes
  } kRivals[] = {{"BOB", {"FN:BOB\r\n"}}, {"VAL", {"FN:Val\r\n"}}, {"CAROL", {"FN:CAROL\r\n"}}};
  for (const auto& rival : kRivals) {
    SCOPED_TRACE(std::string("the phone changed ") + rival.name);
    const fs::path trial = Trial(std::string("stopped-") + rival.name);
    const auto rivalEdit = [&](const fs::path& at) {
      EXPECT_TRUE(EditCard(at, rival.marks, "\r\nEND:VCARD", "\r\nX-PHONE:changed\r\nEND:VCARD"));
    };
    {
      testing::ToolProcess sync({"sync", (trial / "cards").string(), (trial / "address.dat").string()}, "",
                                (trial / "sync.log").string(), "cards-written");
      ASSERT_TRUE(sync.Stopped());
      rivalEdit(trial);
      EXPECT_EQ(sync.Finish(), 1);
    }
    EXPECT_THAT(ReadBytes(trial / "sync.log"), HasSubstr(": changed while this sync ran;"));
    fs::remove(trial / "sync.log");
    // The undisturbed sync sees the phone's change before it begins.
    ExpectConverged(trial, EditWhatTheSyncRead, rivalEdit);
  }
}

// A shorter file moved over the book while the sync waits for its lock (an older copy put back):
// the sync goes on with the new file, finds records missing from its end, and deletes nothing.
TEST_F(SyncFaults, AShorterFileMovedInWhileTheSyncWaitsDeletesNothing) {
  const fs::path trial = Trial("moved-in");
  const std::map<std::string, std::string> before = Contents(trial);
  testing::ToolProcess sync({"sync", (trial / "cards").string(), (trial / "address.dat").string()}, "",
                            (trial / "sync.log").string(), "opened");
  ASSERT_TRUE(sync.Stopped());
  const std::string older = before.at("address.dat").substr(0, 40 * records::kRecordLength);
  WriteBytes(trial / "older.dat", older);
  fs::rename(trial / "older.dat", trial / "address.dat");
  EXPECT_EQ(sync.Finish(), 1);
  EXPECT_THAT(
      ReadBytes(trial / "sync.log"),
      HasSubstr("\" holds 40 records, but the last sync knew record 566: records missing from the end "
                "of the file are damage, not deletions; nothing was changed"));
  std::map<std::string, std::string> after = Contents(trial);
  EXPECT_EQ(after.at("address.dat"), older);
  after.erase("sync.log");
  after["address.dat"] = before.at("address.dat");
  EXPECT_TRUE(after == before) << Differences(after, before);
}

TEST_F(SyncFaults, OutOfDiskSpaceAtEachWriteTheNextSyncConverges) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  // A file system of its own, filled up but for `free` pages; freed again for the second sync.
  constexpr std::string_view kScript =
      "mkdir disk && mount -t tmpfs -o size=1m tmpfs disk || exit 99\n"
      "cp -a address.dat address.dat.sync cards disk/ && cd disk || exit 99\n"
      "dd if=/dev/zero of=filler bs=4096 2>/dev/null\n"
      "truncate -s -$(($1 * 4096)) filler\n"
      "\"$2\" sync cards 2>>../sync.log\n"
      "echo $? > ../first.rc\n"
      "rm -f ../address.dat ../address.dat.sync && rm -rf ../cards && cp -a address.dat address.dat.sync "
      "cards ../\n";
  std::set<std::string> failures;
  for (int free = 0; free <= 40; free += 2) {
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
    for (const char* name : {"on_full_disk.sh", "first.rc", "sync.log"}) fs::remove(trial / name);
    ExpectConverged(trial, EditWhatTheSyncRead);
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
