// Saved cards on the real program: two instances on one address.dat, and a kill right after " SAVED! ".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/fault_support.h"

namespace e2e {
namespace {

// The records of a file from record `first` on, in file order.
std::vector<std::string> RecordsFrom(const std::string& bytes, int first) {
  std::vector<std::string> records;
  for (std::size_t at = (first - 1) * kRecordBytes; at < bytes.size(); at += kRecordBytes) {
    records.push_back(bytes.substr(at, kRecordBytes));
  }
  return records;
}

// Seeded record n after the edit walk of EditCityToNewington: the city and relation changed, today's date.
std::string EditedRecord(int n) {
  std::string record = Record("CARD " + std::to_string(n));
  record.replace(60, 14, "NEWINGTON     ");
  record.replace(91, 8, "BUSINESS");
  record.replace(164, 10, TodayText());
  return record;
}

// On the edit card: keeps every field but the city, answers business, up to "OK? Y/N".
::testing::AssertionResult EditCityToNewington(PtySession& s) {
  s.Send("\r\r\r\r\rnewington\r\r\r\r");
  if (auto r = Shows(s, 22, 35, "F or B?"); !r) return r;
  s.Send("b");
  return Shows(s, 22, 35, "OK? Y/N");
}

// On a file of Records(2): an edit of record 1 or an add of "new card", up to "OK? Y/N";
// `expected` becomes what the file holds once the card is saved.
::testing::AssertionResult UpToTheSaveQuestion(PtySession& s, bool edit, std::string& expected) {
  if (edit) {
    expected = EditedRecord(1) + Record("CARD 2");
    if (auto r = OpenEditCard(s, 1); !r) return r;
    return EditCityToNewington(s);
  }
  expected = Records(2) + TypedRecord("new card");
  if (auto r = OpenAddCard(s); !r) return r;
  return TypeCard(s, "new card");
}

// Ends the command of each program with a key and quits both.
void EndBothAndQuit(PtySession& a, std::string_view keyA, PtySession& b, std::string_view keyB,
                    const std::string& dir) {
  a.Send(keyA);
  b.Send(keyB);
  ASSERT_TRUE(AtTop(a));
  ASSERT_TRUE(AtTop(b));
  QuitAndExpectRestored(a, dir);
  QuitAndExpectRestored(b, dir);
}

TEST(SharedFile, TwoInstancesSavingAtTheSameMomentLoseNothing) {
  const std::string dir = MakeScratchDir(CurrentTestName());
  const std::string seed = Records(3);
  WriteFile(dir + "/address.dat", seed);
  PtySession a(ProgramOptions(dir));
  PtySession b(ProgramOptions(dir));
  ASSERT_TRUE(Shows(a, 5, 1, kMenuBar));
  ASSERT_TRUE(Shows(b, 5, 1, kMenuBar));
  ASSERT_TRUE(OpenAddCard(a));
  ASSERT_TRUE(OpenAddCard(b));
  std::vector<std::string> expected;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    const std::string alpha = "alpha " + std::to_string(round);
    const std::string beta = "beta " + std::to_string(round);
    // The first key of a card also ends the pause after the previous one.
    ASSERT_TRUE(TypeCard(a, alpha));
    ASSERT_TRUE(TypeCard(b, beta));
    a.Send("y");
    b.Send("y");
    ASSERT_TRUE(Shows(a, 22, 35, " SAVED! "));
    ASSERT_TRUE(Shows(b, 22, 35, " SAVED! "));
    expected.push_back(TypedRecord(alpha));
    expected.push_back(TypedRecord(beta));
  }
  // Enter ends the pause and then leaves the next name empty, which ends the add.
  EndBothAndQuit(a, "\r", b, "\r", dir);

  const std::string after = ReadFile(dir + "/address.dat");
  ASSERT_EQ(after.size(), seed.size() + expected.size() * kRecordBytes);
  EXPECT_EQ(after.substr(0, seed.size()), seed);
  std::vector<std::string> added = RecordsFrom(after, 4);
  std::sort(added.begin(), added.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(added, expected);
}

TEST(SharedFile, AnAddWhileAnotherInstanceEditsLosesNeitherCard) {
  const std::string dir = MakeScratchDir(CurrentTestName());
  WriteFile(dir + "/address.dat", Records(3));
  PtySession editor(ProgramOptions(dir));
  PtySession adder(ProgramOptions(dir));
  ASSERT_TRUE(Shows(editor, 5, 1, kMenuBar));
  ASSERT_TRUE(Shows(adder, 5, 1, kMenuBar));
  // The edit holds the file open from the record number on.
  ASSERT_TRUE(OpenEditCard(editor, 3));
  ASSERT_TRUE(EditCityToNewington(editor));
  ASSERT_TRUE(OpenAddCard(adder));
  ASSERT_TRUE(TypeCard(adder, "new card"));
  adder.Send("y");
  ASSERT_TRUE(Shows(adder, 22, 35, " SAVED! "));
  editor.Send("y");
  ASSERT_TRUE(Shows(editor, 22, 35, " SAVED! "));
  EndBothAndQuit(editor, " ", adder, "\r", dir);

  EXPECT_EQ(ReadFile(dir + "/address.dat"), Records(2) + EditedRecord(3) + TypedRecord("new card"));
}

// Which save is killed.
struct KillCase {
  const char* name;
  bool edit;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class KillAfterSaved : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillAfterSaved, TheRecordIsInTheFileOnceTheScreenSaysSaved) {
  const KillCase& c = GetParam();
  const std::string dir = MakeScratchDir(std::string("kill_") + c.name);
  WriteFile(dir + "/address.dat", Records(2));
  SessionOptions options = ProgramOptions(dir);
  options.argv = {MAPLECARDS_BINARY};  // no wrapper between the kill and the program
  PtySession s(options);
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  std::string expected;
  ASSERT_TRUE(UpToTheSaveQuestion(s, c.edit, expected));
  s.Send("y");
  // Killed the moment the words arrive, before the rest of that update is even read.
  ASSERT_TRUE(s.WaitUntil([&] {
    if (s.Row(22, 35, 8) != " SAVED! ") return false;
    s.Signal(SIGKILL);
    return true;
  })) << s.Dump();
  EXPECT_EQ(s.WaitExit(), 128 + SIGKILL);
  EXPECT_EQ(ReadFile(dir + "/address.dat"), expected);
}

INSTANTIATE_TEST_SUITE_P(AddAndEdit, KillAfterSaved,
                         ::testing::Values(KillCase{"Add", false}, KillCase{"Edit", true}),
                         [](const ::testing::TestParamInfo<KillCase>& param) { return param.param.name; });

// A save while another program holds address.dat's lock: it goes on when the lock is free, or a
// signal ends it.
struct LockWaitCase {
  const char* name;
  bool edit;
  int signal;  // 0: the lock is let go
};

void PrintTo(const LockWaitCase& c, std::ostream* out) { *out << c.name; }

class LockWait : public ::testing::TestWithParam<LockWaitCase> {};

TEST_P(LockWait, TheCardSaysTheSaveWaitsUntilTheLockIsFree) {
  const LockWaitCase& c = GetParam();
  const std::string dir = MakeScratchDir(std::string("lock_wait_") + c.name);
  const std::string seed = Records(2);
  WriteFile(dir + "/address.dat", seed);
  const int other = open((dir + "/address.dat").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  PtySession s(ProgramOptions(dir));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  std::string expected;
  ASSERT_TRUE(UpToTheSaveQuestion(s, c.edit, expected));
  s.Send("y");
  EXPECT_TRUE(Shows(s, 22, 35, "FILE IN USE, WAITING.."));
  s.Settle(std::chrono::milliseconds(300));
  EXPECT_EQ(ReadFile(dir + "/address.dat"), seed)
      << "nothing is written while the other program holds the lock";
  if (c.signal != 0) {
    s.SignalProgram(c.signal);
    ASSERT_TRUE(s.WaitExit().has_value());
    EXPECT_EQ(RecordedExitCode(dir), 128 + c.signal);
    EXPECT_TRUE(SttyRestored(dir));
    EXPECT_FALSE(s.AltScreen());
    EXPECT_EQ(s.MouseMode(), 0);
    close(other);
    EXPECT_EQ(ReadFile(dir + "/address.dat"), seed);
    return;
  }
  close(other);
  ASSERT_TRUE(Shows(s, 22, 35, " SAVED! " + std::string(14, ' ')));
  EXPECT_EQ(ReadFile(dir + "/address.dat"), expected);
  s.Send(c.edit ? " " : "\r");
  ASSERT_TRUE(AtTop(s));
  QuitAndExpectRestored(s, dir);
}

INSTANTIATE_TEST_SUITE_P(AddAndEdit, LockWait,
                         ::testing::Values(LockWaitCase{"EditGoesOn", true, 0},
                                           LockWaitCase{"AddGoesOn", false, 0},
                                           LockWaitCase{"EditEndedBySigterm", true, SIGTERM},
                                           LockWaitCase{"AddEndedBySighup", false, SIGHUP}),
                         [](const ::testing::TestParamInfo<LockWaitCase>& param) {
                           return param.param.name;
                         });

// The fatal report of a refused save: "NOT SAVED!" on the card, and the report on one row of the
// screen, naming the record and where the save was refused.
void ExpectRefusedSave(PtySession& s, const std::string& dir, const std::string& report) {
  ASSERT_TRUE(Shows(s, 25, 1, kHitAnyKey));
  EXPECT_NE(ScreenText(s).find("NOT SAVED!"), std::string::npos) << s.Dump();
  const std::string row = report + " in WriteRecord";
  ASSERT_LE(row.size(), 80u);
  EXPECT_EQ(s.Row(24), row + std::string(80 - row.size(), ' ')) << s.Dump();
  ExpectFatalReport(s, dir, report);
}

// Two copies of the program on the edit card of one record: the first save is kept, and the
// second is told and writes nothing.
TEST(SharedFile, TwoInstancesEditingOneCardKeepTheFirstSaveAndTellTheSecond) {
  const std::string dir = MakeScratchDir(CurrentTestName());
  WriteFile(dir + "/address.dat", Records(3));
  PtySession first(ProgramOptions(dir));
  PtySession second(ProgramOptions(dir));
  ASSERT_TRUE(Shows(first, 5, 1, kMenuBar));
  ASSERT_TRUE(Shows(second, 5, 1, kMenuBar));
  ASSERT_TRUE(OpenEditCard(first, 2));
  ASSERT_TRUE(OpenEditCard(second, 2));
  ASSERT_TRUE(EditCityToNewington(first));
  second.Send("\r\r\r\r\rspringfield\r\r\r\r");
  ASSERT_TRUE(Shows(second, 22, 35, "F or B?"));
  second.Send("f");
  ASSERT_TRUE(Shows(second, 22, 35, "OK? Y/N"));
  first.Send("y");
  ASSERT_TRUE(Shows(first, 22, 35, " SAVED! "));
  second.Send("y");
  ExpectRefusedSave(second, dir, "Not saved: address.dat: record 2 changed by another program");
  first.Send(" ");
  ASSERT_TRUE(AtTop(first));
  QuitAndExpectRestored(first, dir);
  EXPECT_EQ(ReadFile(dir + "/address.dat"), Record("CARD 1") + EditedRecord(2) + Record("CARD 3"));
}

// The file tool puts a new file in place of address.dat while a card is on the edit card: the
// save goes into the new file where the card is still record 2 there, and is refused where not.
TEST(SharedFile, AnEditSavesIntoTheFileThatReplacedItOnlyWhereTheCardIsStillThere) {
  const std::string tool = "'" MAPLECARDS_FILE_BINARY "'";
  const struct {
    const char* what;
    std::string seed;
    std::string before;  // run in the folder before the edit starts
    std::string tool;    // run in the folder while the card is on the edit card
    bool saved;
  } kCases[] = {
      {"an import appends a card", Records(3), "true",
       "printf 'BEGIN:VCARD\\r\\nVERSION:4.0\\r\\nFN:NEW CARD\\r\\nEND:VCARD\\r\\n' | " + tool +
           " import --format vcard --relation friend",
       true},
      {"a compact drops the blank card before it",
       std::string(kRecordBytes, ' ') + Records(3).substr(kRecordBytes), "true", tool + " compact", false},
      {"a sync brings the card as changed on the phone", Records(3), tool + " sync cards",
       "f=$(grep -l 'FN:CARD 2' cards/*.vcf) && sed -i 's/^FN:CARD 2/FN:CARD TWO/' \"$f\" && " + tool +
           " sync cards",
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string dir = MakeScratchDir("replaced_during_edit");
    WriteFile(dir + "/address.dat", c.seed);
    const auto run = [&](const std::string& command) {
      return std::system(("cd '" + dir + "' && " + command + " > /dev/null 2>&1").c_str());
    };
    ASSERT_EQ(run(c.before), 0);
    PtySession s(ProgramOptions(dir));
    ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
    ASSERT_TRUE(OpenEditCard(s, 2));
    ASSERT_TRUE(EditCityToNewington(s));
    ASSERT_EQ(run(c.tool), 0);
    const std::string replaced = ReadFile(dir + "/address.dat");
    ASSERT_NE(replaced, c.seed);
    s.Send("y");
    if (!c.saved) {
      ExpectRefusedSave(s, dir, "Not saved: address.dat replaced, record 2 moved or changed");
      EXPECT_EQ(ReadFile(dir + "/address.dat"), replaced) << "the other program's save is kept";
      continue;
    }
    ASSERT_TRUE(Shows(s, 22, 35, " SAVED! "));
    EXPECT_EQ(ReadFile(dir + "/address.dat"),
              Record("CARD 1") + EditedRecord(2) + replaced.substr(2 * kRecordBytes));
    EXPECT_EQ(replaced.size(), 4 * kRecordBytes) << "the imported card stays";
    s.Send(" ");
    ASSERT_TRUE(AtTop(s));
    QuitAndExpectRestored(s, dir);
  }
}

// An edit whose record another program cut off the file is refused; with a standard descriptor
// closed at start, its message still goes nowhere near address.dat.
TEST(SharedFile, AnEditOfACardCutOffTheFileIsRefusedWhateverDescriptorsAreClosed) {
  for (const char* closed : {"", "2>&-", "<&- 2>&-", ">&- 2>&-", "<&- >&-"}) {
    SCOPED_TRACE(closed);
    const std::string dir = MakeScratchDir("cut_off_edit");
    WriteFile(dir + "/address.dat", Records(3));
    SessionOptions options = ProgramOptions(dir);
    std::string& script = options.argv[2];
    const std::string program = "\"$0\" \"$@\"";
    script.replace(script.find(program), program.size(), program + " " + closed);
    PtySession s(options);
    ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
    ASSERT_TRUE(OpenEditCard(s, 3));
    ASSERT_TRUE(EditCityToNewington(s));
    ASSERT_EQ(truncate((dir + "/address.dat").c_str(), static_cast<off_t>(kRecordBytes)), 0);
    s.Send("y");
    ExpectRefusedSave(s, dir, "Not saved: address.dat: record 3 cut off by another program");
    EXPECT_EQ(ReadFile(dir + "/address.dat"), Records(1));
  }
}

}  // namespace
}  // namespace e2e
