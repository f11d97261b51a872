// Tests of the sync's decisions: each side's change against the state, and how records find their state.
#include "filetool/sync_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "filetool/test_support.h"

namespace filetool {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

struct DecideCase {
  Side local;
  Side remote;
  bool agree;
  Action neither;
  Action local_wins;
  Action remote_wins;
};

// Every pair of sides a card can be in, with what each --prefer makes of it.
constexpr DecideCase kDecideCases[] = {
    {Side::kSame, Side::kSame, false, Action::kNothing, Action::kNothing, Action::kNothing},
    {Side::kChanged, Side::kSame, false, Action::kPush, Action::kPush, Action::kPush},
    {Side::kSame, Side::kChanged, false, Action::kPull, Action::kPull, Action::kPull},
    // Changed on the phone only in what the record cannot hold.
    {Side::kSame, Side::kChanged, true, Action::kAdopt, Action::kAdopt, Action::kAdopt},
    {Side::kDeleted, Side::kSame, false, Action::kDeleteCard, Action::kDeleteCard, Action::kDeleteCard},
    {Side::kSame, Side::kDeleted, false, Action::kBlankRecord, Action::kBlankRecord, Action::kBlankRecord},
    {Side::kDeleted, Side::kDeleted, false, Action::kForget, Action::kForget, Action::kForget},
    {Side::kNew, Side::kNone, false, Action::kPush, Action::kPush, Action::kPush},
    {Side::kNone, Side::kNew, false, Action::kPull, Action::kPull, Action::kPull},
    // Both sides already hold the same record: a sync that stopped before its state was written.
    {Side::kChanged, Side::kChanged, true, Action::kAdopt, Action::kAdopt, Action::kAdopt},
    {Side::kNew, Side::kNew, true, Action::kAdopt, Action::kAdopt, Action::kAdopt},
    // Conflicts.
    {Side::kChanged, Side::kChanged, false, Action::kConflict, Action::kPush, Action::kPull},
    {Side::kNew, Side::kNew, false, Action::kConflict, Action::kPush, Action::kPull},
    {Side::kChanged, Side::kDeleted, false, Action::kConflict, Action::kPush, Action::kBlankRecord},
    {Side::kDeleted, Side::kChanged, false, Action::kConflict, Action::kDeleteCard, Action::kPull},
    // A card file that could not be read changes nothing on either side.
    {Side::kChanged, Side::kHeld, false, Action::kNothing, Action::kNothing, Action::kNothing},
    {Side::kDeleted, Side::kHeld, false, Action::kNothing, Action::kNothing, Action::kNothing},
    {Side::kSame, Side::kHeld, false, Action::kNothing, Action::kNothing, Action::kNothing},
};

TEST(Decide, GivesEachPairOfSidesItsAction) {
  for (const DecideCase& c : kDecideCases) {
    SCOPED_TRACE(::testing::Message() << "local " << static_cast<int>(c.local) << ", remote "
                                      << static_cast<int>(c.remote) << ", agree " << c.agree);
    EXPECT_EQ(Decide(c.local, c.remote, c.agree, Prefer::kNeither), c.neither);
    EXPECT_EQ(Decide(c.local, c.remote, c.agree, Prefer::kLocal), c.local_wins);
    EXPECT_EQ(Decide(c.local, c.remote, c.agree, Prefer::kRemote), c.remote_wins);
  }
}

// A record that shares no field with another person's.
std::string Person(std::string_view name, int n) {
  const std::string digits = std::to_string(n);
  records::AddressRecord record = testing::Record(name, "CITY " + digits, std::string(5, digits[0]));
  record.address = digits + " MAIN ST";
  record.state = std::string(2, static_cast<char>('A' + n));
  record.area = record.prenum = std::string(3, digits[0]);
  record.phone = std::string(4, digits[0]);
  record.relation = n % 2 == 0 ? records::kFriend : records::kBusiness;
  record.comment = "NOTE " + digits;
  return records::EncodeRecord(record);
}

// The person with another city: the same card, edited.
std::string Moved(std::string bytes) { return bytes.replace(records::kCity.offset, 6, "BOSTON"); }

SyncEntry EntryFor(std::int64_t number, std::string record) {
  return {"uid", number, std::move(record), "", 0};
}

TEST(MatchRecords, FindsEachRecordInPlaceMovedOrEdited) {
  const std::string a = Person("ALICE", 1), b = Person("BOB", 2), c = Person("CAROL", 3),
                    d = Person("DAVE", 4);
  // Unchanged in place.
  EXPECT_THAT(MatchRecords({a, b}, {EntryFor(1, a), EntryFor(2, b)}),
              ElementsAre(Optional(0u), Optional(1u)));
  // Compact without the state's knowledge: B, C moved up over a removed blank record, sorted.
  EXPECT_THAT(MatchRecords({c, b}, {EntryFor(2, b), EntryFor(3, c)}),
              ElementsAre(Optional(1u), Optional(0u)));
  // Edited in place; the removed one has no record.
  EXPECT_THAT(MatchRecords({a, Moved(b)}, {EntryFor(1, a), EntryFor(2, b), EntryFor(3, c)}),
              ElementsAre(Optional(0u), Optional(1u), std::nullopt));
  // Moved by compact and then edited: found by the fields it still shares, not by its old number.
  EXPECT_THAT(MatchRecords({a, Moved(c)}, {EntryFor(1, a), EntryFor(2, b), EntryFor(3, c)}),
              ElementsAre(Optional(0u), std::nullopt, Optional(1u)));
  // Retyped whole in place: still the same card.
  EXPECT_THAT(MatchRecords({a, d}, {EntryFor(1, a), EntryFor(2, b)}),
              ElementsAre(Optional(0u), Optional(1u)));
  // But once records have moved, a number says nothing: A moved to 2, so B is gone and D new.
  EXPECT_THAT(MatchRecords({d, a}, {EntryFor(2, b), EntryFor(1, a)}),
              ElementsAre(std::nullopt, Optional(1u)));
  // Two identical records keep their own entries.
  EXPECT_THAT(MatchRecords({a, a}, {EntryFor(2, a), EntryFor(1, a)}),
              ElementsAre(Optional(1u), Optional(0u)));
}

TEST(RecordUids, KeepsTheStatesUidsAndGivesTheOthersTheirContentUid) {
  const std::string a = Person("ALICE", 1), b = Person("BOB", 2);
  SyncState state{"/cards", {{"uid-of-bob", 1, b, "bob.vcf", 0}}, std::nullopt};
  const std::vector<std::string> uids = RecordUids({a, b}, state);
  EXPECT_THAT(RecordUids({a, b}, std::nullopt), ElementsAre(uids[0], ::testing::Ne("uid-of-bob")));
  EXPECT_EQ(uids[1], "uid-of-bob");
}

}  // namespace
}  // namespace filetool
