// Tests of sync: every change on either side, conflicts, bad card files, compact, and a no-op sync.
#include "filetool/sync_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "filetool/card_uid.h"
#include "filetool/compact_command.h"
#include "filetool/export_command.h"
#include "filetool/sync_state.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using testing::Decoded;
using ::testing::ElementsAre;
using testing::Encoded;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ReadBytes;
using testing::Record;
using ::testing::SizeIs;
using testing::WriteBytes;

// Passed to the sync as `today`, so a record appended from a card must carry this date.
constexpr std::string_view kToday = "12-24-2026";

// A phone's card: more than the record holds.
std::string PhoneCard(std::string_view uid, std::string_view name, std::string_view note = "from the phone") {
  // The email is made from the UID, so two cards differ in it as well as in their names. The name
  // goes whole into the second part of N. EMAIL, PHOTO and X-PHONE have no place in a record, so a
  // test can tell whether a rewritten card kept them.
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + std::string(uid) + "\r\nFN:" + std::string(name) + "\r\nN:;" +
         std::string(name) + ";;;\r\nEMAIL:" + std::string(uid) +
         "@example.org\r\nTEL;TYPE=CELL:(860) 555-0199\r\nNOTE:" + std::string(note) +
         "\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ\r\nX-PHONE:kept\r\nEND:VCARD\r\n";
}

class Sync : public ::testing::Test {
 protected:
  // Declared before `path` and `dir`, whose initialisers call it; members are initialised in the
  // order they are declared.
  testing::TestDirectory directory;
  std::string path = directory.File("address.dat");
  std::string dir = directory.File("cards");

  struct Run {
    bool ok;
    std::string err;
  };
  // A sync, with what it said; one refused throws, and its message is the last line.
  Run Synced(Prefer prefer = Prefer::kNeither, bool allowDeletes = false) {
    std::ostringstream err;
    try {
      const bool ok = SyncWithFolder({dir, path, prefer, std::string(kToday), allowDeletes}, err);
      return {ok, err.str()};
    } catch (const ToolError& error) {
      return {false, err.str() + error.what()};
    }
  }
  // Syncs and expects a clean run.
  std::string SyncedCleanly(Prefer prefer = Prefer::kNeither) {
    const Run run = Synced(prefer);
    EXPECT_TRUE(run.ok) << run.err;
    return run.err;
  }

  // The card files by name.
  std::map<std::string, std::string> Cards() const {
    std::map<std::string, std::string> cards;
    // Iterating a missing folder would throw; here it counts as a folder without cards.
    if (!fs::exists(dir)) return cards;
    for (const auto& entry : fs::directory_iterator(dir)) {
      // Takes each entry whatever its extension, so files that are not cards are counted too.
      cards[entry.path().filename()] = ReadBytes(entry.path());
    }
    return cards;
  }

  std::string CardNamed(const std::string& name) const { return ReadBytes(dir + "/" + name); }
  void PutCard(const std::string& name, const std::string& bytes) {
    fs::create_directories(dir);
    WriteBytes(dir + "/" + name, bytes);
  }
  std::vector<records::AddressRecord> Records() const { return Decoded(ReadBytes(path)); }
  // Every file there is, by its path: what a refused sync must leave as it was.
  std::map<std::string, std::string> Everything() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory.path())) {
      if (entry.is_regular_file()) files[entry.path()] = ReadBytes(entry.path());
    }
    return files;
  }
  void ExpectRefused(const std::string& message, Prefer prefer = Prefer::kNeither) {
    const std::map<std::string, std::string> before = Everything();
    const Run run = Synced(prefer);
    EXPECT_FALSE(run.ok);
    EXPECT_THAT(run.err, HasSubstr(message));
    EXPECT_TRUE(Everything() == before) << "nothing was changed";
  }
  // The UID of each record, by record number, from the state.
  std::vector<std::string> RecordUidsOf() const {
    std::vector<std::string> uids(Records().size());
    const std::optional<SyncState> state = LoadSyncState(StatePathFor(path));
    for (const SyncEntry& entry : state->entries) {
      if (entry.number > 0) uids[static_cast<std::size_t>(entry.number - 1)] = entry.uid;
    }
    return uids;
  }
  void SetRecord(std::size_t number, const records::AddressRecord& record) {
    std::vector<records::AddressRecord> all = Records();
    all[number - 1] = record;
    WriteBytes(path, Encoded(all));
  }
};

// A deleted record is 174 spaces that still hold their place, so the records after it keep their
// numbers.
records::AddressRecord Blank() { return records::DecodeRecord(std::string(174, ' ')); }

TEST_F(Sync, FirstSyncWritesEveryRecordAsTheCardExportGives) {
  const std::vector<records::AddressRecord> book = {Record("ALICE"), Blank(), Record("BOB"), Record("ALICE")};
  WriteBytes(path, Encoded(book));
  EXPECT_EQ(SyncedCleanly(), "maplecards-file: \"" + path + "\" and \"" + dir + "\": 3 card files written\n");
  const std::vector<std::string> records = {Encoded({book[0]}), Encoded({book[1]}), Encoded({book[2]}),
                                            Encoded({book[3]})};
  const std::vector<std::string> uids = ContentUids({records[0], records[1], records[2], records[3]});
  EXPECT_EQ(RecordUidsOf(), std::vector<std::string>({uids[0], "", uids[2], uids[3]}));
  const std::map<std::string, std::string> cards = Cards();
  ASSERT_THAT(cards, SizeIs(3));
  for (const std::size_t i : {0u, 2u, 3u}) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(cards.contains(uids[i] + ".vcf"));
    EXPECT_THAT(cards.at(uids[i] + ".vcf"), AllOf(HasSubstr("\r\nUID:" + uids[i] + "\r\n"),
                                                  HasSubstr("X-MAPLECARDS-RECORD:" + std::to_string(i + 1))));
  }
  // The state knows them; the file and the folder are as they were.
  EXPECT_EQ(ReadBytes(path), Encoded(book));
  EXPECT_THAT(LoadSyncState(StatePathFor(path))->entries, SizeIs(3));
}

// Everything a sync with nothing to do could touch, to show that it touches nothing.
std::map<std::string, std::pair<ino_t, std::int64_t>> Stamps(const std::string& folder) {
  // The inode shows a file replaced by a rename even when its bytes are the same, and the time
  // shows one written in place. The card folder is an entry too, so a temporary file made and
  // removed in it would show in its time.
  std::map<std::string, std::pair<ino_t, std::int64_t>> stamps;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat status {};
    // Looks at a symbolic link itself, not at what it points to.
    lstat(entry.path().c_str(), &status);
    // Seconds and nanoseconds joined in one number: 2 s and 5 ns give 2000000005.
    stamps[entry.path()] = {status.st_ino, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec};
  }
  return stamps;
}

TEST_F(Sync, ASyncWithNothingToDoWritesNothing) {
  WriteBytes(path, Encoded({Record("ALICE"), Record("BOB")}));
  PutCard("phone.vcf", PhoneCard("phone-1", "Carol"));
  SyncedCleanly();
  // Taken after the first sync, which had work to do on both sides. In the second the state's
  // entries are equal to the stored ones, so not even the state file is written.
  const auto before = Stamps(directory.path());
  EXPECT_THAT(SyncedCleanly(), HasSubstr(": nothing to sync\n"));
  EXPECT_EQ(Stamps(directory.path()), before);
}

TEST_F(Sync, FirstSyncWithoutAFileTakesEveryCard) {
  PutCard("a.vcf", PhoneCard("phone-a", "Ann Smith"));
  PutCard("b.vcf", PhoneCard("phone-b", "Bob Jones"));
  EXPECT_THAT(SyncedCleanly(), HasSubstr(": 2 records appended\n"));
  const std::vector<records::AddressRecord> records = Records();
  ASSERT_THAT(records, SizeIs(2));
  // A sorted set, so the test does not depend on which card was appended first.
  std::set<std::string> names = {records[0].payee.str(), records[1].payee.str()};
  EXPECT_THAT(names, ElementsAre(Record("ANN SMITH").payee.str(), Record("BOB JONES").payee.str()));
  // Holds for whichever card came first, since the two differ just in name and UID. The card
  // states no relation, and the phone field takes the last four digits of its number.
  EXPECT_EQ(records[0].relation.view(), records::kFriend);
  EXPECT_EQ(records[0].date.view(), kToday);
  EXPECT_EQ(records[0].phone.view(), "0199");
  // The cards are left as the phone wrote them.
  EXPECT_EQ(CardNamed("a.vcf"), PhoneCard("phone-a", "Ann Smith"));
  // The appended records must not come back as changes made in the program.
  EXPECT_THAT(SyncedCleanly(), HasSubstr("nothing to sync"));
}

TEST_F(Sync, ChangesOnEitherSideGoAcrossInPlace) {
  WriteBytes(path, Encoded({Record("ALICE")}));
  PutCard("ann.vcf", PhoneCard("phone-a", "Ann"));
  SyncedCleanly();
  const std::string aliceCard =
      Cards().begin()->first == "ann.vcf" ? std::next(Cards().begin())->first : Cards().begin()->first;

  // The phone changes Ann; the program changes Alice's city.
  PutCard("ann.vcf", PhoneCard("phone-a", "Ann Lee", "new note"));
  records::AddressRecord alice = Record("ALICE", "BOSTON");
  alice.date = "01-01-2026";
  SetRecord(1, alice);
  EXPECT_THAT(SyncedCleanly(), HasSubstr(": 1 card file written, 1 record rewritten\n"));
  const std::vector<records::AddressRecord> records = Records();
  ASSERT_THAT(records, SizeIs(2));
  EXPECT_EQ(records[0], alice);
  EXPECT_EQ(records[1].payee.view().substr(0, 8), "ANN LEE ");
  EXPECT_EQ(records[1].comment.view().substr(0, 9), "NEW NOTE ");
  EXPECT_THAT(CardNamed(aliceCard), HasSubstr("ADR;TYPE=home:;;12 MAIN ST;BOSTON;IL;62701;\r\n"));

  // The program changes Ann's comment: her card keeps what the record cannot hold.
  records::AddressRecord ann = records[1];
  ann.comment = "CALL ON SUNDAYS";
  SetRecord(2, ann);
  SyncedCleanly();
  const std::string card = CardNamed("ann.vcf");
  EXPECT_THAT(card,
              AllOf(HasSubstr("EMAIL:phone-a@example.org\r\n"), HasSubstr("PHOTO;ENCODING=b;TYPE=JPEG:"),
                    HasSubstr("X-PHONE:kept\r\n"), HasSubstr("FN:Ann Lee\r\n"),
                    HasSubstr("NOTE:CALL ON SUNDAYS\r\n"), Not(HasSubstr("new note"))));
  EXPECT_THAT(SyncedCleanly(), HasSubstr("nothing to sync"));
}

// An iPhone's card: three numbers (the home and the mobile one the same), a work address with a
// post office box and a country.
constexpr std::string_view kIphoneCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:ann-iphone\r\n"
    "N:Lee;Ann;;;\r\n"
    "FN:Ann Lee\r\n"
    "TEL;type=HOME;type=VOICE:(415) 555-0123\r\n"
    "TEL;type=CELL;type=VOICE;type=pref:(415) 555-0123\r\n"
    "item1.TEL:(415) 555-0177\r\n"
    "item1.X-ABLabel:_$!<Other>!$_\r\n"
    "item2.ADR;type=WORK;type=pref:PO Box 7;;1 Market St;San Francisco;CA;94105;USA\r\n"
    "END:VCARD\r\n";

// A record's edit rewrites the very number and address it came from: the state says which, even
// where another property holds the same number; a state of an earlier version, which does not,
// still syncs by the record's fields.
TEST_F(Sync, AnEditInTheProgramKeepsThePhonesOtherNumbersAndTheTypes) {
  PutCard("ann.vcf", std::string(kIphoneCard));
  EXPECT_THAT(SyncedCleanly(), HasSubstr(": 1 record appended\n"));
  const SyncEntry synced = LoadSyncState(StatePathFor(path))->entries.at(0);
  EXPECT_EQ(synced.held, (HeldProperties{2, 1})) << "the preferred number";
  EXPECT_THAT(ReadBytes(StatePathFor(path)), HasSubstr("\ttel=2\tadr=1\t"));

  records::AddressRecord ann = Records()[0];
  ann.phone = "0999";
  ann.city = "OAKLAND";
  SetRecord(1, ann);
  EXPECT_THAT(SyncedCleanly(), HasSubstr(": 1 card file written\n"));
  std::string expected(kIphoneCard);
  expected.replace(expected.find("pref:(415) 555-0123"), 19, "pref:+1-415-555-0999");
  expected.replace(expected.find("San Francisco"), 13, "OAKLAND");
  expected.insert(expected.size() - 11, "X-MAPLECARDS-RECORD:1\r\n");
  EXPECT_EQ(CardNamed("ann.vcf"), expected);
  EXPECT_EQ(LoadSyncState(StatePathFor(path))->entries.at(0).held, (HeldProperties{2, 1}));

  // The state as an earlier version wrote it: the number is found by the record's fields.
  std::string state = ReadBytes(StatePathFor(path));
  state.erase(state.find("\ttel=2\tadr=1"), 12);
  WriteBytes(StatePathFor(path), state);
  ann.phone = "0998";
  SetRecord(1, ann);
  SyncedCleanly();
  expected.replace(expected.find("0999"), 4, "0998");
  EXPECT_EQ(CardNamed("ann.vcf"), expected);
  EXPECT_EQ(LoadSyncState(StatePathFor(path))->entries.at(0).held, (HeldProperties{2, 1}));

  // The phone makes its home number the preferred one: the record takes it.
  std::string card = CardNamed("ann.vcf");
  card.replace(card.find("type=VOICE;type=pref:"), 21, "type=VOICE:");
  card.replace(card.find("type=HOME;type=VOICE"), 20, "type=HOME;type=VOICE;type=pref");
  PutCard("ann.vcf", card);
  EXPECT_THAT(SyncedCleanly(), HasSubstr(": 1 record rewritten\n"));
  EXPECT_EQ(Records()[0].phone.view(), "0123");
  EXPECT_EQ(LoadSyncState(StatePathFor(path))->entries.at(0).held, (HeldProperties{1, 1}));
}

TEST_F(Sync, ACardChangedOnlyInWhatTheRecordCannotHoldLeavesTheRecord) {
  PutCard("ann.vcf", PhoneCard("phone-a", "Ann"));
  SyncedCleanly();
  const std::string book = ReadBytes(path);
  std::string card = PhoneCard("phone-a", "Ann");
  card.replace(card.find("EMAIL:"), 6, "EMAIL:new.");
  PutCard("ann.vcf", card);
  // The summary counts cards and records, not the state file, which this sync does write.
  EXPECT_THAT(SyncedCleanly(), HasSubstr(": nothing to sync\n"));
  EXPECT_EQ(ReadBytes(path), book);
  // The new hash must be stored although no record changed; with the old one, later syncs would go
  // on seeing this card as changed.
  EXPECT_EQ(LoadSyncState(StatePathFor(path))->entries.at(0).cardHash, CardHash(card));
}

TEST_F(Sync, DeletionsGoAcrossBothWays) {
  WriteBytes(path, Encoded({Record("ALICE"), Record("BOB")}));
  SyncedCleanly();
  const std::vector<std::string> uids = RecordUidsOf();
  // The phone deletes Alice: her record is blanked, every byte of it.
  fs::remove(dir + "/" + uids[0] + ".vcf");
  // Bob's card is still in the folder, so the refusal to sync with an emptied folder does not
  // apply.
  EXPECT_THAT(SyncedCleanly(), HasSubstr(": 1 record blanked\n"));
  EXPECT_EQ(ReadBytes(path).substr(0, 174), std::string(174, ' '));
  // The program blanks Bob: his card file goes.
  SetRecord(2, Blank());
  // The file now holds two blank records. That is not a file without records, so the sync goes
  // ahead and deletes the last card.
  EXPECT_THAT(SyncedCleanly(), HasSubstr(": 1 card file deleted\n"));
  EXPECT_THAT(Cards(), IsEmpty());
  // With no entries left, a later sync of the empty folder is not refused either.
  EXPECT_THAT(LoadSyncState(StatePathFor(path))->entries, IsEmpty());
}

// Alice synced, then changed on both sides as each case says.
struct ConflictCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  bool localBlanked;  // else changed
  bool cardDeleted;   // else changed
  Prefer prefer;
  // Null where `prefer` settles the conflict; the run must then be clean.
  const char* message;
  // What each side holds afterwards: the program's change, the phone's, or none.
  const char* record;  // "local", "remote" or "blank"
  const char* card;    // "local", "remote" or "none"
};

// Three kinds of conflict, each with the three values of `prefer`. With kNeither both sides keep
// their own change. A preferred side wins even when its change is a deletion:
// ChangedAndDeletedPreferRemote blanks the edited record, and BlankedAndChangedPreferLocal removes
// the edited card.
const ConflictCase kConflicts[] = {
    {"BothChanged", false, false, Prefer::kNeither, "changed both in the address file and in ", "local",
     "remote"},
    {"BothChangedPreferLocal", false, false, Prefer::kLocal, nullptr, "local", "local"},
    {"BothChangedPreferRemote", false, false, Prefer::kRemote, nullptr, "remote", "remote"},
    {"ChangedAndDeleted", false, true, Prefer::kNeither,
     "changed in the address file, deleted from the folder", "local", "none"},
    {"ChangedAndDeletedPreferLocal", false, true, Prefer::kLocal, nullptr, "local", "local"},
    {"ChangedAndDeletedPreferRemote", false, true, Prefer::kRemote, nullptr, "blank", "none"},
    {"BlankedAndChanged", true, false, Prefer::kNeither, "blanked in the address file, changed in ", "blank",
     "remote"},
    {"BlankedAndChangedPreferLocal", true, false, Prefer::kLocal, nullptr, "blank", "none"},
    {"BlankedAndChangedPreferRemote", true, false, Prefer::kRemote, nullptr, "remote", "remote"},
};

class SyncConflict : public Sync, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(SyncConflict, IsReportedAndLeftAloneOrSettledByPrefer) {
  const ConflictCase& c = GetParam();
  WriteBytes(path, Encoded({Record("ALICE"), Record("BOB")}));
  SyncedCleanly();
  // Read before either side changes, because the card's file name is built from it.
  const std::string uid = RecordUidsOf()[0];
  const std::string name = uid + ".vcf";
  const records::AddressRecord local = c.localBlanked ? Blank() : Record("ALICE", "BOSTON");
  SetRecord(1, local);
  // Carries the UID of the synced card, so it is a change to Alice's card and not a new one.
  const std::string remote = PhoneCard(uid, "Alice Cooper");
  if (c.cardDeleted) {
    fs::remove(dir + "/" + name);
  } else {
    PutCard(name, remote);
  }
  // Bob changes too, and goes across whatever happens to Alice.
  SetRecord(2, Record("BOB", "CHICAGO"));

  const Run run = Synced(c.prefer);
  EXPECT_EQ(run.ok, c.message == nullptr) << run.err;
  if (c.message != nullptr) {
    EXPECT_THAT(run.err, HasSubstr("conflict: record 1 (UID \"" + uid + "\"): " + c.message));
    EXPECT_THAT(run.err, HasSubstr("--prefer local or --prefer remote settles it"));
  }
  const records::AddressRecord record = Records()[0];
  const std::string_view expectedRecord = c.record;
  if (expectedRecord == "local") {
    EXPECT_EQ(record, local);
  } else if (expectedRecord == "blank") {
    EXPECT_EQ(records::EncodeRecord(record), std::string(174, ' '));
  } else {
    EXPECT_EQ(record.payee.view().substr(0, 13), "ALICE COOPER ");
  }
  const bool hasCard = fs::exists(dir + "/" + name);
  EXPECT_EQ(hasCard, std::string_view(c.card) != "none");
  if (hasCard && std::string_view(c.card) == "remote") {
    // Byte for byte the phone's card, whether the phone's side won or the conflict was left open.
    EXPECT_EQ(CardNamed(name), remote);
  } else if (hasCard) {
    EXPECT_THAT(CardNamed(name), AllOf(HasSubstr("FN:ALICE\r\n"), HasSubstr(";BOSTON;")));
  }
  // An open conflict in one record must not hold back the others.
  EXPECT_THAT(CardNamed(RecordUidsOf()[1] + ".vcf"), HasSubstr(";CHICAGO;"));
  // A settled conflict stays settled; an open one is reported again.
  EXPECT_EQ(Synced().ok, c.message == nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncConflict, ::testing::ValuesIn(kConflicts),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Sync, BadCardFilesAreReportedByNameAndLeftAlone) {
  WriteBytes(path, Encoded({Record("ALICE")}));
  PutCard("good.vcf", PhoneCard("good", "Gina"));
  PutCard("picture.vcf", "\x89PNG\r\n\x1a\n");
  // Two different people under one UID: neither card may be picked, so both files are reported
  // together.
  PutCard("twin-1.vcf", PhoneCard("twin", "Tom"));
  PutCard("twin-2.vcf", PhoneCard("twin", "Tim"));
  PutCard("nouid.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nobody\r\nEND:VCARD\r\n");
  // A complete card followed by 10 MiB of filler, well over the 4 MiB the message names.
  PutCard("huge.vcf", PhoneCard("huge", "Hugo") + std::string(10 * 1024 * 1024, 'x'));
  PutCard("notes.txt", "shopping list");
  const std::string outside = directory.File("outside.vcf");
  WriteBytes(outside, PhoneCard("outside", "Otto"));
  // The target is a valid card, so following the link would show as a third record.
  fs::create_symlink(outside, dir + "/link.vcf");
  PutCard("\x1b[31mred.vcf", "BEGIN:VCARD\r\n");

  const Run run = Synced();
  EXPECT_FALSE(run.ok);
  const std::string at = dir + "/";
  EXPECT_THAT(run.err,
              HasSubstr("\"" + at + "picture.vcf\": not a vCard: it does not begin with BEGIN:VCARD"));
  EXPECT_THAT(run.err, HasSubstr("\"" + at + "twin-1.vcf\", \"" + at +
                                 "twin-2.vcf\": the same UID \"twin\" in 2 files"));
  EXPECT_THAT(run.err, HasSubstr("\"" + at + "nouid.vcf\": the card has no UID"));
  EXPECT_THAT(run.err, HasSubstr("\"" + at + "huge.vcf\": larger than 4 MiB"));
  EXPECT_THAT(run.err, HasSubstr("\"" + at + "notes.txt\": not a .vcf file"));
  EXPECT_THAT(run.err, HasSubstr("\"" + at + "link.vcf\": a symbolic link; it was not followed"));
  EXPECT_THAT(run.err, HasSubstr("/\\u{001B}[31mred.vcf\": the card has no END:VCARD"));
  EXPECT_THAT(run.err, Not(HasSubstr("\x1b")));
  // The good card and the record went across; nothing else changed.
  ASSERT_THAT(Records(), SizeIs(2));
  EXPECT_EQ(Records()[1].payee.view().substr(0, 5), "GINA ");
  EXPECT_EQ(ReadBytes(outside), PhoneCard("outside", "Otto"));
  // Eight files put here, the link and the card written for ALICE make ten: none was removed, and
  // nothing was added for a bad one.
  EXPECT_THAT(Cards(), SizeIs(10));
}

TEST_F(Sync, ASyncedCardThatCannotBeReadNowIsNotTakenForDeleted) {
  WriteBytes(path, Encoded({Record("ALICE")}));
  SyncedCleanly();
  const std::string name = RecordUidsOf()[0] + ".vcf";
  // This is the folder's one card, so a sync that took it for missing would have blanked Alice's
  // record or refused to run.
  PutCard(name, "garbage");
  EXPECT_FALSE(Synced().ok);
  EXPECT_EQ(Records()[0], Record("ALICE"));
  // Mended on the phone's side, it goes across as a change.
  PutCard(name, PhoneCard(RecordUidsOf()[0], "Alice Mended"));
  SyncedCleanly();
  // Record 1 itself changes, which shows that the state kept the pairing while the card was
  // unreadable; a card taken for new would have been appended as record 2.
  EXPECT_EQ(Records()[0].payee.view().substr(0, 13), "ALICE MENDED ");
}

// Cards gone from one side in bulk are more likely a wrong folder, an unmounted one, or a phone
// that lost its address book than the user's wish: asked for, not done.
TEST_F(Sync, AsksBeforeDeletingMostOfOneSidesCards) {
  const struct {
    const char* name;
    int records;
    int cardsRemoved;     // from the folder
    int recordsBlanked;   // in the file
    const char* refusal;  // nothing: synced
  } kCases[] = {
      {"19 of 20 card files removed", 20, 19, 0, "syncing would blank 19 of the 20 records of \""},
      {"every card file removed", 2, 2, 0,
       "holds no card, but 2 cards were synced with it: syncing would "
       "blank every record; nothing was changed. If they were deleted "
       "on purpose, sync with --allow-deletes"},
      {"11 of 20 records blanked", 20, 0, 11, "syncing would delete 11 of the 20 card files in \""},
      {"3 of 4 records blanked", 4, 0, 3, "syncing would delete 3 of the 4 card files"},
      {"half of them", 20, 10, 0, nullptr},
      {"two of two", 2, 0, 2, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::remove(StatePathFor(path));
    std::vector<records::AddressRecord> book;
    for (int n = 1; n <= c.records; ++n) book.push_back(Record("PERSON " + std::to_string(n)));
    WriteBytes(path, Encoded(book));
    SyncedCleanly();
    const std::vector<std::string> uids = RecordUidsOf();
    for (int n = 1; n <= c.cardsRemoved; ++n)
      fs::remove(dir + "/" + uids[static_cast<std::size_t>(n - 1)] + ".vcf");
    for (int n = 1; n <= c.recordsBlanked; ++n) SetRecord(static_cast<std::size_t>(n), Blank());
    if (c.refusal != nullptr) {
      ExpectRefused(c.refusal);
      EXPECT_THAT(Synced().err, HasSubstr("; nothing was changed"));
    }
    const Run allowed = Synced(Prefer::kNeither, true);
    EXPECT_TRUE(allowed.ok) << allowed.err;
    EXPECT_THAT(Cards(), SizeIs(c.records - c.cardsRemoved - c.recordsBlanked));
    std::size_t blank = 0;
    for (const records::AddressRecord& record : Records()) blank += IsBlankRecord(record) ? 1 : 0;
    EXPECT_EQ(blank, static_cast<std::size_t>(c.cardsRemoved + c.recordsBlanked));
  }
}

// A file shorter than the last sync knew it was cut short, or replaced by an older copy: its
// missing records are no deletions.
TEST_F(Sync, RefusesAFileThatLostRecordsFromItsEnd) {
  const auto fresh = [&] {
    fs::remove_all(dir);
    fs::remove(StatePathFor(path));
    std::vector<records::AddressRecord> book;
    for (int n = 1; n <= 20; ++n) book.push_back(Record("PERSON " + std::to_string(n)));
    WriteBytes(path, Encoded(book));
    SyncedCleanly();
  };
  const std::string kept = "; nothing was changed. Restore the file from a copy";
  fresh();
  WriteBytes(path, ReadBytes(path).substr(0, 10 * records::kRecordLength + 50));
  ExpectRefused("\"" + path +
                "\" ends in a partial record of 50 bytes after record 10: a record cut short is "
                "damage, not a deletion" +
                kept);
  fresh();
  WriteBytes(path, ReadBytes(path).substr(0, 10 * records::kRecordLength));
  ExpectRefused("\"" + path +
                "\" holds 10 records, but the last sync knew record 20: records missing from "
                "the end of the file are damage, not deletions" +
                kept);
  fresh();
  WriteBytes(path, Encoded({Record("OLDER 1"), Record("OLDER 2"), Record("OLDER 3")}));
  ExpectRefused("holds 3 records, but the last sync knew record 20");
  fresh();
  WriteBytes(path, "");
  ExpectRefused("holds 0 records, but the last sync knew record 20");
  // The way out it names: without the state, the cards the file lost come back.
  fs::remove(StatePathFor(path));
  SyncedCleanly();
  EXPECT_THAT(Records(), SizeIs(20));
  EXPECT_THAT(Cards(), SizeIs(20));
  // A partial record on a first sync is refused all the same.
  fs::remove(StatePathFor(path));
  WriteBytes(path, Encoded({Record("ALICE")}) + "BOB");
  ExpectRefused("ends in a partial record of 3 bytes after record 1");
}

TEST_F(Sync, RefusesAStateOfAnotherFolder) {
  WriteBytes(path, Encoded({Record("ALICE")}));
  SyncedCleanly();
  const std::string first = dir;
  dir = directory.File("other");
  const Run run = Synced();
  EXPECT_FALSE(run.ok);
  EXPECT_THAT(run.err, HasSubstr("pairs \"" + path + "\" with the folder \"cards\", not \"other\""));
  EXPECT_FALSE(fs::exists(dir + "/" + RecordUidsOf()[0] + ".vcf"));
}

// A phone's contact that is only an e-mail address or a number reads as a name, never as a blank
// (deleted) record; one with nothing at all is reported once and left alone, and no sync fails
// for it.
TEST_F(Sync, TakesACardWithoutANameByItsEmailOrNumberAndNeverDeletesIt) {
  const std::string mail = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:mail\r\nEMAIL:ann@example.org\r\nEND:VCARD\r\n";
  const std::string tel =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:tel\r\nFN:\r\nTEL:(860) 555-0142\r\nEND:VCARD\r\n";
  const std::string none = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:none\r\nFN:\r\nEND:VCARD\r\n";
  PutCard("mail.vcf", mail);
  PutCard("tel.vcf", tel);
  PutCard("none.vcf", none);
  const std::string notTaken =
      "none.vcf\": not taken: line 1: skipped: the card has no name, organisation, e-mail address or "
      "telephone number";
  for (int sync = 1; sync <= 2; ++sync) {
    SCOPED_TRACE(sync);
    const std::string said = SyncedCleanly();
    if (sync == 1) {
      EXPECT_THAT(said, AllOf(HasSubstr(notTaken), HasSubstr(": 2 records appended\n")));
    } else {
      EXPECT_THAT(said, AllOf(Not(HasSubstr(notTaken)),
                              HasSubstr(": nothing to sync; 1 card not taken, as reported before\n")));
    }
    ASSERT_THAT(Records(), SizeIs(2));
    EXPECT_EQ(Records()[0].payee.view().substr(0, 16), "ANN@EXAMPLE.ORG ");
    EXPECT_EQ(Records()[1].payee.view().substr(0, 15), "(860) 555-0142 ");
    EXPECT_EQ(Cards(),
              (std::map<std::string, std::string>{{"mail.vcf", mail}, {"none.vcf", none}, {"tel.vcf", tel}}));
  }
  // Changed, and still not to be taken: said again, once.
  PutCard("none.vcf", none + "\r\n");
  EXPECT_THAT(SyncedCleanly(), HasSubstr(notTaken));
  EXPECT_THAT(SyncedCleanly(), AllOf(Not(HasSubstr(notTaken)), HasSubstr("as reported before")));
  // Mended on the phone: taken, and forgotten as a card not taken.
  PutCard("none.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:none\r\nFN:Nora\r\nEND:VCARD\r\n");
  EXPECT_THAT(SyncedCleanly(), HasSubstr(": 1 record appended\n"));
  EXPECT_THAT(LoadSyncState(StatePathFor(path))->notTaken, IsEmpty());
}

// An earlier version stored such a card as a blank record; the sync takes it again, named, and
// deletes nothing, even when compact has since removed the blank record.
TEST_F(Sync, TakesAgainACardAnEarlierVersionStoredAsABlankRecord) {
  const std::string mail = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:mail\r\nEMAIL:ann@example.org\r\nEND:VCARD\r\n";
  records::AddressRecord stored = Blank();
  stored.area = "XXX";
  stored.relation = records::kFriend;
  stored.date = "01-01-2026";
  const std::string record = records::EncodeRecord(stored);
  for (const bool compacted : {false, true}) {
    SCOPED_TRACE(compacted);
    PutCard("mail.vcf", mail);
    WriteBytes(path, compacted ? "" : record);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(CardHash(mail)));
    WriteBytes(StatePathFor(path), "maplecards-sync 1\ndir cards\nmail\t" +
                                       std::string(compacted ? "0" : "1") + "\tmail.vcf\t" + hash + "\t" +
                                       record + "\n");
    EXPECT_THAT(SyncedCleanly(), HasSubstr(compacted ? ": 1 record appended\n" : ": 1 record rewritten\n"));
    ASSERT_THAT(Records(), SizeIs(1));
    EXPECT_EQ(Records()[0].payee.view().substr(0, 16), "ANN@EXAMPLE.ORG ");
    EXPECT_EQ(CardNamed("mail.vcf"), mail);
    EXPECT_THAT(SyncedCleanly(), HasSubstr(": nothing to sync\n"));
  }
}

// A tampered state must not steer a write outside the folder, nor give one card two entries.
TEST_F(Sync, RefusesADamagedStateAndChangesNothing) {
  WriteBytes(path, Encoded({Record("ALICE"), Record("BOB")}));
  SyncedCleanly();
  const std::vector<std::string> uids = RecordUidsOf();
  // Changed here and gone there: --prefer local would write the card anew, under the state's name.
  SetRecord(1, Record("ALICE", "BOSTON"));
  fs::remove(dir + "/" + uids[0] + ".vcf");
  const std::string state = ReadBytes(StatePathFor(path));
  std::string outside = state;
  outside.replace(outside.find("file=" + uids[0]), 5 + uids[0].size(), "file=../../outside");
  WriteBytes(StatePathFor(path), outside);
  ExpectRefused("\"" + StatePathFor(path) +
                    "\": line 3: damaged: the card file name \"../../outside.vcf\" is no "
                    "name in the folder; nothing was changed. Remove it to sync afresh",
                Prefer::kLocal);
  EXPECT_FALSE(fs::exists(directory.path().parent_path() / "outside.vcf"));
  std::string twice = state;
  twice.replace(twice.find("uid=" + uids[1]), 4 + uids[1].size(), "uid=" + uids[0]);
  WriteBytes(StatePathFor(path), twice);
  ExpectRefused("line 4: damaged: the UID \"" + uids[0] + "\" is on line 3 as well");
}

// FILE is quoted as DIR is, whatever its name holds, and a sync that makes it says so.
TEST_F(Sync, QuotesTheFileAndSaysWhenItCreatesIt) {
  path = directory.File("new\x1b[31m.dat");
  PutCard("ann.vcf", PhoneCard("phone-a", "Ann"));
  const std::string shown = "\"" + directory.File("new\\u{001B}[31m.dat") + "\"";
  EXPECT_EQ(SyncedCleanly(), "maplecards-file: " + shown +
                                 " did not exist; it was created\nmaplecards-file: " + shown + " and \"" +
                                 dir + "\": 1 record appended\n");
  EXPECT_EQ(SyncedCleanly(), "maplecards-file: " + shown + " and \"" + dir + "\": nothing to sync\n");
}

TEST_F(Sync, RefusesAFolderThatIsAFile) {
  WriteBytes(dir, "not a folder");
  const Run run = Synced();
  EXPECT_FALSE(run.ok);
  // Equal, not just containing: a refused sync prints no summary line.
  EXPECT_EQ(run.err, dir + ": Not a directory");
  // A refused sync must not leave a new, empty address file behind.
  EXPECT_FALSE(fs::exists(path));
}

// Compact renumbers; the cards keep their records, whether or not the state followed.
TEST_F(Sync, CardsKeepTheirRecordsThroughCompact) {
  for (const bool stateFollows : {true, false}) {
    SCOPED_TRACE(stateFollows);
    // Both passes share one test directory, so the cards and the state of the first must go before
    // the second starts.
    fs::remove_all(dir);
    fs::remove(StatePathFor(path));
    WriteBytes(path, Encoded({Record("DAVE"), Record("CAROL"), Record("BOB"), Record("ALICE")}));
    SyncedCleanly();
    const std::map<std::string, std::string> before = Cards();
    const std::vector<std::string> uids = RecordUidsOf();
    SetRecord(2, Blank());  // Carol deleted in the program
    // Kept from before the compact, when Bob was record 3 and Alice record 4, so that the second
    // pass can put the outdated numbers back.
    const std::string state = ReadBytes(StatePathFor(path));
    std::ostringstream err;
    CompactFile(path, SortKey::kName, err);
    if (!stateFollows) WriteBytes(StatePathFor(path), state);  // compact killed before it carried the state
    SetRecord(2, Record("BOB", "PEORIA"));                     // Bob, now record 2, edited
    // The card written is Bob's and the one deleted is Carol's. Dave and Alice have moved too, but
    // a new number alone is no change.
    EXPECT_THAT(SyncedCleanly(), HasSubstr(": 1 card file written, 1 card file deleted\n"));
    // UIDs were taken in the order Dave, Carol, Bob, Alice. Sorted by name without Carol the file
    // holds Alice, Bob, Dave, which are slots 3, 2 and 0 of the old list.
    EXPECT_EQ(RecordUidsOf(), std::vector<std::string>({uids[3], uids[2], uids[0]}));
    const std::map<std::string, std::string> after = Cards();
    // Unchanged to the byte although Alice moved from record 4 to record 1.
    EXPECT_EQ(after.at(uids[3] + ".vcf"), before.at(uids[3] + ".vcf"));
    EXPECT_THAT(after.at(uids[2] + ".vcf"), HasSubstr(";PEORIA;"));
    EXPECT_FALSE(after.contains(uids[1] + ".vcf"));
  }
}

TEST_F(Sync, ExportGivesASyncedRecordTheUidOfItsCard) {
  WriteBytes(path, Encoded({Record("BOB"), Record("ALICE")}));
  SyncedCleanly();
  const std::vector<std::string> uids = RecordUidsOf();
  SetRecord(1, Record("BOB", "PEORIA"));  // edited: its content UID is another now
  std::ostringstream err;
  CompactFile(path, SortKey::kName, err);  // and moved
  std::ostringstream out;
  ExportRecords({CardFormat::kVcard, std::nullopt, path, false}, out, err);
  const std::string cards = out.str();
  // Alice comes first after the sort. `find` gives its largest value for a missing text, so this
  // alone would pass without Bob's UID; the next check makes sure that both are there.
  EXPECT_LT(cards.find("UID:" + uids[1]), cards.find("UID:" + uids[0]));
  EXPECT_THAT(cards, AllOf(HasSubstr("UID:" + uids[0]), HasSubstr("UID:" + uids[1])));
  // Bob's edit is the one thing left to carry over; neither the move nor the export adds to it.
  EXPECT_THAT(SyncedCleanly(), HasSubstr(": 1 card file written\n"));
  EXPECT_EQ(RecordUidsOf(), std::vector<std::string>({uids[1], uids[0]}));
}

}  // namespace
}  // namespace filetool
