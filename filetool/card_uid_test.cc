// Content UIDs: stable for the same bytes, distinct for identical records, shaped as a UUID.
#include "filetool/card_uid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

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

}  // namespace
}  // namespace filetool
