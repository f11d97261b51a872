// Tests of the sync's state file: its text both ways, a broken one, and compact's renumbering.
#include "filetool/sync_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "filetool/test_support.h"

namespace filetool {
namespace {

using testing::ErrorOf;
using ::testing::HasSubstr;

// Checks that a state survives formatting and parsing unchanged, that damaged text is refused with
// a line number, and that renumbering reaches the stored file. The first two tests work on text in
// memory; the last goes through real files in a scratch directory, storing a state, carrying it
// through a compact and loading it again.
TEST(SyncStateText, KeepsEveryByteOfEveryValue) {
  std::string record(174, ' ');
  // 37 is odd, so the 174 bytes are all different; among them are NUL, '%' (i = 1) and a tab (i =
  // 21, 777 mod 256 = 9).
  for (int i = 0; i < 174; ++i) record[static_cast<std::size_t>(i)] = static_cast<char>(i * 37);
  const SyncState state{"/home/a b/cards\t%",
                        {{"uid\n1", 3, record, "x\ty%.vcf", 0xfedcba9876543210ULL},
                         {"2", 0, std::string(174, ' '), "2.vcf", 1}}};
  const std::string text = FormatSyncState(state);
  // Header, folder and two entries make four line ends; the one inside the first UID must have
  // been escaped.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  const SyncState back = ParseSyncState(text, "s");
  EXPECT_EQ(back.dir, state.dir);
  EXPECT_EQ(back.entries, state.entries);
}

TEST(SyncStateText, RefusesABrokenFileNamingTheLine) {
  const std::string good = FormatSyncState({"/c", {{"u", 1, std::string(174, ' '), "u.vcf", 5}}});
  // In turn: a wrong header, a last line without its line end, a record two bytes short, and an
  // added entry with an empty record and a hash that is not hex.
  for (const std::string& broken : {std::string("something else\n"), good.substr(0, good.size() - 1),
                                    good.substr(0, good.size() - 3) + "\n", good + "u\t1\tu.vcf\tzz\t\n"}) {
    SCOPED_TRACE(broken);
    EXPECT_THAT(ErrorOf([&] { ParseSyncState(broken, "address.dat.sync"); }),
                HasSubstr("address.dat.sync: line "));
  }
}

TEST(CarrySyncStateThroughCompact, GivesEveryEntryItsNewNumber) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string record(174, 'A');
  // The address file may be empty, but it has to exist for OwnershipOf to read its owner and mode.
  testing::WriteBytes(path, "");
  StoreSyncState(
      StatePathFor(path),
      {"/c", {{"a", 1, record, "a.vcf", 1}, {"b", 2, record, "b.vcf", 2}, {"c", 3, record, "c.vcf", 3}}},
      OwnershipOf(path));
  CarrySyncStateThroughCompact(path, {2, 0, 1});
  const std::optional<SyncState> state = LoadSyncState(StatePathFor(path));
  ASSERT_TRUE(state);
  ASSERT_EQ(state->entries.size(), 3u);
  EXPECT_EQ(state->entries[0].number, 2);
  EXPECT_EQ(state->entries[1].number, 0);
  EXPECT_EQ(state->entries[2].number, 1);
  // Without a state there is nothing to carry, and nothing is made.
  CarrySyncStateThroughCompact(directory.File("other.dat"), {1});
  EXPECT_FALSE(LoadSyncState(StatePathFor(directory.File("other.dat"))));
}

}  // namespace
}  // namespace filetool
