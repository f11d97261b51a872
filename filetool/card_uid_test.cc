// Content UIDs: stable for the same bytes, distinct for identical records, shaped as a UUID.
#include "filetool/card_uid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "filetool/export_command.h"
#include "filetool/sync_command.h"
#include "filetool/sync_state.h"
#include "filetool/test_support.h"
#include "filetool/vcard_writer.h"
#include "records/address_record.h"

namespace filetool {
namespace {

TEST(CardUid, SameRecordSameUidAndIdenticalRecordsApart) {
  const std::string a(174, 'A');
  const std::string b(174, 'B');
  const std::vector<std::string> uids = ContentUids({a, b, a});
  EXPECT_EQ(uids[0], ContentUid(a, 0));
  EXPECT_EQ(uids[2], ContentUid(a, 1));
  EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()).size(), 3u);
  EXPECT_EQ(ContentUids({a, b, a}), uids);
  for (const std::string& uid : uids) {
    EXPECT_TRUE(std::regex_match(
        uid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << uid;
  }
}

// A counter made for fewer records than it meets grows and still counts every kind.
TEST(CardUid, TheCounterCountsPastTheRecordsItWasMadeFor) {
  ContentUidCounter counter(1);
  std::vector<int> seen(10);
  for (int i = 0; i < 100; ++i) {
    const std::string record(174, static_cast<char>('A' + i % 10));
    char uid[kUidLength];
    counter.WriteNext(record, uid);
    EXPECT_EQ(std::string(uid, kUidLength), ContentUid(record, seen[i % 10]++)) << i;
  }
}

// The UIDs of a fixed table of records: the same in every build and on every machine, as the
// card files they name on phones and servers need them to be. The first of a kind is XXH3-128 of
// its bytes alone (as xxhsum -H2 gives it), its version and variant bits set.
TEST(CardUid, KeepTheirValues) {
  std::string varied;
  for (int i = 0; i < 174; ++i) varied.push_back(static_cast<char>(i * 37 + 11));
  const std::string sample = records::EncodeRecord(testing::Record("JOHN Q PUBLIC"));
  const struct {
    std::string record;
    int occurrence;
    std::string_view uid;
  } kCases[] = {
      {std::string(174, 'A'), 0, "4dd335cd-700d-8840-aa4a-0aba95db87c9"},
      {std::string(174, 'A'), 1, "4f0d7458-b4be-8692-82ca-29ac8b306014"},
      {std::string(174, 'A'), 12, "bab13daa-8c5c-875a-bc05-88b80541c1c2"},
      {std::string(174, '\0'), 0, "3a1da941-6210-8356-add0-cee17a995c65"},
      {varied, 123456, "cff478e6-0b3b-8f64-84c2-cb978a992e7d"},
      {sample, 0, "968a1ecd-6bf7-819b-9e70-064a67ad418b"},
      {sample, -1, "93261e12-6135-81c1-8f89-6a7515e9a801"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.occurrence);
    EXPECT_EQ(ContentUid(c.record, c.occurrence), c.uid);
  }
}

// UIDs made by an earlier version of the hash, which sync states and the cards on phones and
// servers keep: a book, its card files under those UIDs, and a sync or an export over them.
class EarlierUids : public ::testing::Test {
 protected:
  EarlierUids() { testing::WriteBytes(path, testing::Encoded(book)); }

  // The card files an earlier version wrote for the book, each named after its UID.
  void WriteEarlierCards() const {
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < book.size(); ++i) {
      testing::WriteBytes(dir + "/" + earlier[i] + ".vcf",
                          VcardOf(book[i], static_cast<std::int64_t>(i + 1), earlier[i], VcardVersion::k4));
    }
  }
  void Sync() const {
    std::ostringstream err;
    EXPECT_TRUE(SyncWithFolder({dir, path, Prefer::kNeither, "12-24-2026"}, err)) << err.str();
  }
  // The UID of each state entry, in the state's order.
  std::vector<std::string> StateUids() const {
    std::vector<std::string> uids;
    const std::optional<SyncState> state = LoadSyncState(StatePathFor(path));
    for (const SyncEntry& entry : state->entries) uids.push_back(entry.uid);
    return uids;
  }
  std::map<std::string, std::string> Cards() const {
    std::map<std::string, std::string> cards;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      cards[entry.path().filename()] = testing::ReadBytes(entry.path());
    }
    return cards;
  }

  testing::TestDirectory directory;
  std::string path = directory.File("address.dat");
  std::string dir = directory.File("cards");
  // Two identical records among them, which only their occurrence tells apart.
  std::vector<records::AddressRecord> book = {testing::Record("ALICE"),
                                              testing::Record("BOB", "HARTFORD", "06101", records::kBusiness),
                                              testing::Record("ALICE")};
  std::vector<std::string> earlier = {"bcbddee8-0dc0-8fe0-89ad-78f5cc1af225",
                                      "adefc0fd-9e5a-845e-9400-6a5700fe500f",
                                      "bcbddfe8-0dc0-8193-89ad-77f5cc1af072"};
};

// A synced book keeps the UIDs its state holds: in the next syncs, after an edit, and in exports.
TEST_F(EarlierUids, AStoredUidNeverChanges) {
  WriteEarlierCards();
  SyncState state{"cards", {}, std::nullopt};
  for (std::size_t i = 0; i < book.size(); ++i) {
    const std::string name = earlier[i] + ".vcf";
    state.entries.push_back({earlier[i], static_cast<std::int64_t>(i + 1), records::EncodeRecord(book[i]),
                             name, CardHash(testing::ReadBytes(dir + "/" + name))});
  }
  testing::WriteBytes(StatePathFor(path), FormatSyncState(state));

  Sync();
  EXPECT_EQ(StateUids(), earlier);
  book[0].comment = "MOVED TO BOSTON";
  testing::WriteBytes(path, testing::Encoded(book));
  Sync();
  EXPECT_EQ(StateUids(), earlier);
  const std::map<std::string, std::string> cards = Cards();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_NE(cards.at(earlier[0] + ".vcf").find("MOVED TO BOSTON"), std::string::npos);
  std::ostringstream out;
  std::ostringstream err;
  ExportRecords({CardFormat::kVcard, std::nullopt, path}, out, err);
  for (const std::string& uid : earlier)
    EXPECT_NE(out.str().find("\r\nUID:" + uid + "\r\n"), std::string::npos);
}

// An earlier version's sync stopped after its card files and before its state: the next sync
// pairs each record with its card by content and takes the card's UID, doubling nothing.
TEST_F(EarlierUids, AnInterruptedSyncOfTheEarlierVersionIsFinished) {
  WriteEarlierCards();
  const std::map<std::string, std::string> before = Cards();
  Sync();
  EXPECT_EQ(Cards(), before);
  EXPECT_EQ(testing::ReadBytes(path), testing::Encoded(book));
  const std::vector<std::string> uids = StateUids();
  EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()),
            std::set<std::string>(earlier.begin(), earlier.end()));
}

}  // namespace
}  // namespace filetool
