// Export of a book of varied records (every byte value, separators, escapes, long lines, identical
// and blank records, a partial record at the end) compared byte for byte with the exports kept in
// testdata/exports, which the writer made before its speed-ups: a faster export must write the
// same bytes, UIDs included, as earlier exports and the cards on phones rely on them (the UIDs'
// own values are pinned in card_uid_test.cc).
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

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

}  // namespace
}  // namespace filetool
