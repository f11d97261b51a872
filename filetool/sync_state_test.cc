// Tests of the sync's state file: its text both ways, a broken or damaged one, the first version's
// text, and compact's renumbering.
#include "filetool/sync_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "filetool/test_support.h"

namespace filetool {
namespace {

using testing::ErrorOf;
using ::testing::HasSubstr;

const std::string kBlank(174, ' ');

TEST(SyncStateText, KeepsEveryByteOfEveryValue) {
  std::string record(174, ' ');
  for (int i = 0; i < 174; ++i) record[static_cast<std::size_t>(i)] = static_cast<char>(i * 37);
  SyncState state{"/home/a b/cards\t%",
                  {{"uid\t1", 3, record, "x\ty%.vcf", 0xfedcba9876543210ULL, HeldProperties{3, 0}},
                   {"2", 0, kBlank, "2.vcf", 1}},
                  PendingSync{{{"uid\t1", 7, 0xfedcba9876543210ULL}, {"new", 8, std::nullopt}},
                              {{"2", 9}},
                              {{"r", 4, record, kBlank}, {"s", 5, std::nullopt, record}},
                              {{"uid\t1", 3, kBlank, "x\ty%.vcf", 7, HeldProperties{1, 2}},
                               {"new", 6, record, "new.vcf", 8}},
                              {"2"}},
                  {{"odd\tuid", 0xabc}}};
  const std::string text = FormatSyncState(state);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14);
  const SyncState back = ParseSyncState(text, "s");
  EXPECT_EQ(back.dir, state.dir);
  EXPECT_EQ(back.entries, state.entries);
  EXPECT_EQ(back.pending, state.pending);
  EXPECT_EQ(back.notTaken, state.notTaken);
  // Fields a later version adds are passed over.
  const std::size_t end = text.find('\n', text.find("\nentry\t") + 1);
  EXPECT_EQ(ParseSyncState(text.substr(0, end) + "\tmtime=12" + text.substr(end), "s").entries,
            state.entries);
}

TEST(SyncStateText, ReadsTheFirstVersionsText) {
  const std::string text =
      "maplecards-sync 1\ndir cards\nu%09v\t2\tu.vcf\t00000000000000ff\t" + std::string(174, 'A') + "\n";
  const SyncState state = ParseSyncState(text, "s");
  EXPECT_EQ(state.dir, "cards");
  EXPECT_EQ(state.entries, std::vector<SyncEntry>({{"u\tv", 2, std::string(174, 'A'), "u.vcf", 255}}));
  EXPECT_FALSE(state.pending);
}

// A state the sync cannot trust: its line is named, and the sync changes nothing.
TEST(SyncStateText, RefusesABrokenOrDamagedStateNamingTheLine) {
  const SyncEntry a{"a", 1, kBlank, "a.vcf", 5};
  const SyncEntry b{"b", 2, kBlank, "b.vcf", 6};
  const std::string good = FormatSyncState({"/c", {a, b}, std::nullopt});
  const std::string held =
      FormatSyncState({"/c", {{"a", 1, kBlank, "a.vcf", 5, HeldProperties{1, 1}}}, std::nullopt});
  const auto named = [&](SyncEntry entry, std::string fileName) {
    entry.fileName = std::move(fileName);
    return entry;
  };
  const struct {
    std::string text;
    std::string message;
  } kCases[] = {
      {"something else\n", "line 1: not a sync state of maplecards-file"},
      {good.substr(0, good.size() - 1), "line 4: damaged: the text ends within the line"},
      {good.substr(0, good.size() - 3) + "\n", "line 4: damaged: a record that is not 174 bytes"},
      {good + "entry\tuid=u\tnumber=1\n", "line 5: damaged: no record"},
      {good + "pending\nentry\tuid=c\n", "line 6: damaged: not a line of a sync state"},
      {good + "pending\nnot-taken\tuid=c\thash=1\n", "line 6: damaged: not a line of a sync state"},
      {good + "not-taken\tuid=c\n", "line 5: damaged: no hash"},
      {std::string(held).replace(held.find("tel=1"), 5, "tel=x"),
       "line 3: damaged: tel is no count of properties"},
      // Names that would reach outside the folder, or that no card file of it has.
      {FormatSyncState({"/c", {named(a, "../../x.vcf")}, std::nullopt}),
       "line 3: damaged: the card file name \"../../x.vcf\" is no name in the folder"},
      {FormatSyncState({"/c", {named(a, "/etc/cron.d/x.vcf")}, std::nullopt}),
       "line 3: damaged: the card file name \"/etc/cron.d/x.vcf\" is no name in the folder"},
      {FormatSyncState({"/c", {named(a, std::string("x\0.vcf", 6))}, std::nullopt}),
       "line 3: damaged: the card file name \"x\\u{0000}.vcf\" is no name"},
      {FormatSyncState({"/c", {named(a, "notes.txt")}, std::nullopt}),
       "line 3: damaged: the card file name \"notes.txt\" is no name"},
      {FormatSyncState({"/c", {named(a, ".vcf")}, std::nullopt}),
       "line 3: damaged: the card file name \".vcf\""},
      // One card twice: its record would be blanked and appended again.
      {FormatSyncState({"/c", {a, named(a, "other.vcf")}, std::nullopt}),
       "line 4: damaged: the UID \"a\" is on line 3 as well"},
      {FormatSyncState({"/c", {a, {"c", 1, kBlank, "c.vcf", 7}}, std::nullopt}),
       "line 4: damaged: record 1 is on line 3 as well"},
      {FormatSyncState({"/c", {a}, PendingSync{{{"b", 1, std::nullopt}}, {{"b", 1}}, {}, {}, {}}}),
       "line 6: damaged: a second write for the UID \"b\""},
      // The first version's text is checked alike.
      {"maplecards-sync 1\ndir /c\na\t1\t../a.vcf\t0000000000000005\t" + kBlank + "\n",
       "line 3: damaged: the card file name \"../a.vcf\" is no name in the folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(ErrorOf([&] { ParseSyncState(c.text, "address.dat.sync"); }),
                HasSubstr("\"address.dat.sync\": " + c.message));
  }
  // Two entries without a record (compact removed them) are no damage.
  EXPECT_EQ(
      ParseSyncState(
          FormatSyncState({"/c", {{"a", 0, kBlank, "a.vcf", 1}, {"b", 0, kBlank, "b.vcf", 2}}, std::nullopt}),
          "s")
          .entries.size(),
      2u);
}

TEST(CarrySyncStateThroughCompact, GivesEveryEntryAndPendingWriteItsNewNumber) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string record(174, 'A');
  testing::WriteBytes(path, "");
  PendingSync pending;
  pending.recordWrites = {{"a", 1, record, record}, {"b", 2, record, kBlank}, {"d", 5, std::nullopt, record}};
  pending.changed = {{"a", 1, record, "a.vcf", 4}};
  StoreSyncState(StatePathFor(path),
                 {"/c",
                  {{"a", 1, record, "a.vcf", 1}, {"b", 2, record, "b.vcf", 2}, {"c", 3, record, "c.vcf", 3}},
                  pending},
                 OwnershipOf(path));
  CarrySyncStateThroughCompact(path, {2, 0, 1});
  const std::optional<SyncState> state = LoadSyncState(StatePathFor(path));
  ASSERT_TRUE(state);
  std::map<std::string, std::int64_t> numbers;
  for (const SyncEntry& entry : state->entries) numbers[entry.uid] = entry.number;
  EXPECT_EQ(numbers, (std::map<std::string, std::int64_t>{{"a", 2}, {"b", 0}, {"c", 1}}));
  ASSERT_TRUE(state->pending);
  EXPECT_EQ(state->pending->changed.at(0).number, 2);
  // The record compact removed; an append that was not made stays past the end.
  EXPECT_EQ(state->pending->recordWrites.at(0).number, 2);
  EXPECT_EQ(state->pending->recordWrites.at(1).number, 0);
  EXPECT_EQ(state->pending->recordWrites.at(2).number, 4);
  // Without a state there is nothing to carry, and nothing is made.
  CarrySyncStateThroughCompact(directory.File("other.dat"), {1});
  EXPECT_FALSE(LoadSyncState(StatePathFor(directory.File("other.dat"))));
}

}  // namespace
}  // namespace filetool
