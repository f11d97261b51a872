// Tests of the vdir's writes: a card file another program changed meanwhile is left as it is.
#include "filetool/vdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "filetool/sync_state.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

using ::testing::ElementsAre;
using testing::ErrorOf;
using ::testing::HasSubstr;
using testing::NamesIn;
using testing::ReadBytes;
using testing::WriteBytes;

// Runs Commit on real files in a test folder and looks at what is left there. The card text serves
// twice, as file content and as the source of the hash that a caller would have kept from an
// earlier read.
constexpr std::string_view kCard = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:a\r\nFN:A\r\nEND:VCARD\r\n";

TEST(VdirCommit, WritesRemovesAndLeavesNoTemporaryFile) {
  testing::TestDirectory directory;
  WriteBytes(directory.File("old.vcf"), std::string(kCard));
  const Vdir vdir(directory.path().string());
  vdir.Commit({{"new.vcf", std::string(kCard), std::nullopt, "a"}}, {{"old.vcf", CardHash(kCard), "a"}});
  EXPECT_THAT(NamesIn(directory), ElementsAre("new.vcf"));
  EXPECT_EQ(ReadBytes(directory.File("new.vcf")), kCard);
}

TEST(VdirCommit, LeavesAFileChangedSinceItWasReadAsItIsNow) {
  const struct {
    const char* name;
    CardWrite write;
    std::vector<CardRemoval> removals;
  } kCases[] = {
      {"rewrite", {"a.vcf", "ours", CardHash(kCard), "a"}, {}},
      {"new file", {"a.vcf", "ours", std::nullopt, "a"}, {}},
      {"removal", {"b.vcf", "ours", std::nullopt, "b"}, {{"a.vcf", CardHash(kCard), "a"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TestDirectory directory;
    WriteBytes(directory.File("a.vcf"), "the phone's newer card");
    const Vdir vdir(directory.path().string());
    EXPECT_THAT(ErrorOf([&] { vdir.Commit({c.write}, c.removals); }),
                HasSubstr("a.vcf\": changed while this sync ran; it was left as it is now: sync again"));
    EXPECT_EQ(ReadBytes(directory.File("a.vcf")), "the phone's newer card");
    for (const std::string& name : NamesIn(directory)) EXPECT_THAT(name, ::testing::Not(HasSubstr(".tmp")));
  }
}

}  // namespace
}  // namespace filetool
