// Export of a book of varied records (every byte value, separators, escapes, long lines, identical
// and blank records, a partial record at the end) compared byte for byte with the exports kept in
// testdata/exports, which the writer made before its speed-ups: a faster export must write the
// same bytes, UIDs included, as sync state files and earlier exports rely on them.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "filetool/card_uid.h"
#include "filetool/export_command.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

using testing::Fixture;
using testing::TestDirectory;
using testing::WriteBytes;

std::string ExportOfTheVariedBook(CardFormat format, bool safeCsv = false,
                                  std::optional<std::string_view> relation = std::nullopt) {
  const TestDirectory directory;
  WriteBytes(directory.File("address.dat"), Fixture("exports/varied_book.dat"));
  ExportOptions options{format, relation, directory.File("address.dat")};
  options.safeCsv = safeCsv;
  std::ostringstream out;
  std::ostringstream err;
  ExportRecords(options, out, err);
  return out.str();
}

TEST(ExportGolden, VcardIsByteForByteTheSame) {
  EXPECT_EQ(ExportOfTheVariedBook(CardFormat::kVcard), Fixture("exports/varied_book.vcf"));
}

TEST(ExportGolden, Vcard3IsByteForByteTheSame) {
  EXPECT_EQ(ExportOfTheVariedBook(CardFormat::kVcard3), Fixture("exports/varied_book_3.vcf"));
}

TEST(ExportGolden, CsvIsByteForByteTheSame) {
  EXPECT_EQ(ExportOfTheVariedBook(CardFormat::kCsv), Fixture("exports/varied_book.csv"));
  EXPECT_EQ(ExportOfTheVariedBook(CardFormat::kCsv, true), Fixture("exports/varied_book_safe.csv"));
}

TEST(ExportGolden, OneRelationIsByteForByteTheSame) {
  EXPECT_EQ(ExportOfTheVariedBook(CardFormat::kVcard, false, "FRIEND  "),
            Fixture("exports/varied_book_friend.vcf"));
}

// UIDs as they were computed when sync state files were first written.
TEST(ExportGolden, ContentUidsKeepTheirValues) {
  const std::string a(174, 'A');
  std::string varied;
  for (int i = 0; i < 174; ++i) varied.push_back(static_cast<char>(i * 37 + 11));
  EXPECT_EQ(ContentUid(a, 0), "bcbddee8-0dc0-8fe0-89ad-78f5cc1af225");
  EXPECT_EQ(ContentUid(a, 1), "bcbddfe8-0dc0-8193-89ad-77f5cc1af072");
  EXPECT_EQ(ContentUid(a, 12), "7755184f-5e6d-8493-8cb3-16a9d1c63cc0");
  EXPECT_EQ(ContentUid(std::string(174, '\0'), 0), "adefc0fd-9e5a-845e-9400-6a5700fe500f");
  EXPECT_EQ(ContentUid(varied, 123456), "f89a1a40-9040-853c-bede-0e4c291a5113");
  EXPECT_EQ(ContentUids({a, varied, a}),
            (std::vector<std::string>{ContentUid(a, 0), ContentUid(varied, 0), ContentUid(a, 1)}));
}

}  // namespace
}  // namespace filetool
