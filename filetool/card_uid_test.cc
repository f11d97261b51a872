// Content UIDs: stable for the same bytes, distinct for identical records, shaped as a UUID.
#include "filetool/card_uid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "filetool/record_hash_avx512.h"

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

// The vector hash and the portable one agree on every record, in whole groups and in the rest, and
// on a group with a record of another length (which the portable hash takes over).
TEST(CardUid, VectorAndPortableHashesAgree) {
  std::vector<std::string> bytes;
  for (int r = 0; r < 53; ++r) {
    std::string record(174, '\0');
    for (int i = 0; i < 174; ++i) record[i] = static_cast<char>((r * 131 + i * 37 + i / 7) & 0xFF);
    bytes.push_back(record);
  }
  bytes[20] = bytes[3];   // identical records hash alike
  bytes[40].resize(100);  // a short record in the third group
  if (!CanHashWithAvx512()) GTEST_SKIP() << "this processor has no AVX-512: HashRecords is the portable hash";
  const std::vector<std::string_view> records(bytes.begin(), bytes.end());
  std::vector<RecordHash> portable(records.size());
  std::vector<RecordHash> hashed(records.size());
  HashRecordsPortable(records.data(), records.size(), portable.data());
  HashRecordsAvx512(records.data(), records.size(), hashed.data());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hashed[i].high, portable[i].high);
    EXPECT_EQ(hashed[i].low, portable[i].low);
  }
}

}  // namespace
}  // namespace filetool
