// Tests of a sync stopped among its writes: which ones the next sync takes for made, edited since
// or not, and the state they leave.
#include "filetool/sync_recovery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "filetool/test_support.h"

namespace filetool {
namespace {

using testing::Record;

std::string Bytes(const records::AddressRecord& record) { return records::EncodeRecord(record); }

records::AddressRecord Commented(records::AddressRecord record) {
  record.comment = "EDITED SINCE";
  record.date = "01-02-2027";
  return record;
}

const std::string kBlank(records::kRecordLength, ' ');
// ALICE moved to BOSTON by the write; edited again since, with the move or without it.
const std::string kOld = Bytes(Record("ALICE"));
const std::string kNew = Bytes(Record("ALICE", "BOSTON"));
const std::string kNewEdited = Bytes(Commented(Record("ALICE", "BOSTON")));
const std::string kOldEdited = Bytes(Commented(Record("ALICE")));
const std::string kBob = Bytes(Record("BOB"));

SyncState StateWithRecordWrites(std::vector<PendingRecordWrite> writes) {
  PendingSync pending;
  pending.recordWrites = std::move(writes);
  return {"cards", {}, pending};
}

TEST(WritesMadeBy, TellsTheAddressFileWrittenFromItsRecords) {
  const PendingRecordWrite moved{"a", 1, kOld, kNew};
  const PendingRecordWrite appended{"b", 2, std::nullopt, kNew};
  const PendingRecordWrite blanked{"c", 1, kOld, kBlank};
  const struct {
    const char* name;
    std::vector<PendingRecordWrite> writes;
    std::vector<std::string> records;  // now
    bool made;
  } kCases[] = {
      {"its bytes there", {moved}, {kNew}, true},
      {"the old bytes there", {moved}, {kOld}, false},
      {"edited since, the write's change kept", {moved}, {kNewEdited}, true},
      {"edited since, without the write's change", {moved}, {kOldEdited}, false},
      {"appended", {appended}, {kBob, kNew}, true},
      {"not appended", {appended}, {kBob}, false},
      {"appended and edited since, its name kept", {appended}, {kBob, kNewEdited}, true},
      {"another program's record where it would be", {appended}, {kBob, kBob}, false},
      // The user may have blanked it too: a blank says little, but more than nothing.
      {"a blank alone", {blanked}, {kBlank}, true},
      {"a blank beside a record not appended", {blanked, appended}, {kBlank}, false},
      {"blanked, and compact removed it", {{"c", 0, kOld, kBlank}}, {}, true},
      {"nothing written", {}, {kOld}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string_view> records(c.records.begin(), c.records.end());
    EXPECT_EQ(WritesMadeBy(StateWithRecordWrites(c.writes), records, VdirScan{}).recordWrites, c.made);
  }
}

VdirCard CardOf(const std::string& uid, const std::string& record, const std::string& extra = "") {
  std::string bytes = VcardOf(records::DecodeRecord(record), 1, uid, VcardVersion::k4);
  bytes.insert(bytes.find("END:VCARD"), extra);
  return {uid + ".vcf", bytes, uid, CardHash(bytes), VcardVersion::k4};
}

TEST(WritesMadeBy, TellsEachCardFileWrittenOrRemoved) {
  const VdirCard before = CardOf("a", kOld);
  const VdirCard written = CardOf("a", kNew);
  const VdirCard fresh = CardOf("n", kBob);
  const VdirCard removed = CardOf("r", kBob);
  PendingSync pending;
  pending.cardWrites = {{"a", written.hash, before.hash}, {"n", fresh.hash, std::nullopt}};
  pending.cardRemovals = {{"r", removed.hash}};
  pending.changed = {{"a", 1, kNew, "a.vcf", written.hash}};
  const SyncState state{
      "cards", {{"a", 1, kOld, "a.vcf", before.hash}, {"r", 2, kBlank, "r.vcf", removed.hash}}, pending};
  const struct {
    const char* name;
    std::vector<VdirCard> cards;  // now
    std::vector<bool> writes;
    bool removal;
  } kCases[] = {
      {"all made", {written, fresh}, {true, true}, true},
      {"none made", {before, removed}, {false, false}, false},
      // Edited on the phone since: the record's move is in it, or it is not.
      {"edited since, the move kept", {CardOf("a", kNew, "X-PHONE:edited\r\n")}, {true, false}, true},
      {"edited since, without the move", {CardOf("a", kOld, "X-PHONE:edited\r\n")}, {false, false}, true},
      // Deleted since: not taken for made, which keeps the record's change.
      {"gone, and the removed one changed since", {CardOf("r", kNew)}, {false, false}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    VdirScan scan;
    scan.cards = c.cards;
    const WritesMade made = WritesMadeBy(state, {kOld}, scan);
    EXPECT_EQ(made.cardWrites, c.writes);
    EXPECT_EQ(made.cardRemovals, std::vector<bool>{c.removal});
  }
}

TEST(SettledEntries, TakesEachCardAsItsWriteLeftIt) {
  const SyncEntry a{"a", 1, kOld, "a.vcf", 1};
  const SyncEntry b{"b", 2, kOld, "b.vcf", 2};
  const SyncEntry c{"c", 3, kBlank, "c.vcf", 3};
  const SyncEntry d{"d", 4, kBob, "d.vcf", 4};
  const SyncEntry aAfter{"a", 1, kNew, "a.vcf", 11};
  const SyncEntry bAfter{"b", 2, kNew, "b.vcf", 2};
  const SyncEntry eAfter{"e", 5, kBob, "e.vcf", 15};
  const SyncEntry fAfter{"f", 6, kBob, "f.vcf", 16};  // taken in without a write: both sides agreed
  PendingSync pending;
  pending.cardWrites = {{"a", 11, 1}, {"e", 15, std::nullopt}};
  pending.cardRemovals = {{"c", 3}};
  pending.recordWrites = {{"b", 2, kOld, kNew}};
  pending.changed = {aAfter, bAfter, eAfter, fAfter};
  pending.dropped = {"c"};
  const SyncState state{"cards", {a, b, c, d}, pending};

  WritesMade made;
  made.cardWrites = {true, false};
  made.cardRemovals = {true};
  made.recordWrites = false;
  EXPECT_EQ(SettledEntries(state, made), std::vector<SyncEntry>({aAfter, b, d, fAfter}));
  EXPECT_EQ(SettledEntries(state, FirstWritesMade(pending, 0)), std::vector<SyncEntry>({a, b, c, d, fAfter}));
  // Without a sync left pending, the entries as they are.
  EXPECT_EQ(SettledEntries({"cards", {a, d}, std::nullopt}, made), std::vector<SyncEntry>({a, d}));
}

TEST(PendingOf, PutsDownEveryWriteAndTheStateItLeaves) {
  SyncPlan plan;
  plan.before = {{"a", 1, kOld, "a.vcf", 1}, {"c", 2, kBob, "c.vcf", 3}, {"d", 3, kBob, "d.vcf", 4}};
  plan.cardWrites = {{"a.vcf", "card bytes", 1, "a"}};
  plan.cardRemovals = {{"c.vcf", 3, "c"}};
  plan.recordWrites = {{3, kBlank, "d"}};
  plan.appends = {{4, kNew, "e"}};
  plan.entries = {{"a", 1, kNew, "a.vcf", CardHash("card bytes")}, {"e", 4, kNew, "e.vcf", 5}};
  const std::string bob = kBob;
  const PendingSync pending = PendingOf(plan, {kOld, bob, bob});
  EXPECT_EQ(pending.cardWrites, std::vector<PendingCardWrite>({{"a", CardHash("card bytes"), 1}}));
  EXPECT_EQ(pending.cardRemovals, std::vector<PendingCardRemoval>({{"c", 3}}));
  EXPECT_EQ(pending.recordWrites,
            std::vector<PendingRecordWrite>({{"d", 3, kBob, kBlank}, {"e", 4, std::nullopt, kNew}}));
  EXPECT_EQ(pending.changed, plan.entries);
  EXPECT_EQ(pending.dropped, std::vector<std::string>({"c", "d"}));
}

}  // namespace
}  // namespace filetool
