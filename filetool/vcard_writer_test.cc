// Tests of the vCard 4.0 cards that export writes.
#include "filetool/vcard_writer.h"

#include <gtest/gtest.h>

#include "filetool/test_support.h"

namespace filetool {
namespace {

TEST(VcardOf, WritesEveryFieldOfAFullRecord) {
  EXPECT_EQ(VcardOf(testing::Record("JOHN SMITH"), 12),
            "BEGIN:VCARD\r\n"
            "VERSION:4.0\r\n"
            "FN:JOHN SMITH\r\n"
            "ADR:;;12 MAIN ST;SPRINGFIELD;IL;62701;\r\n"
            "TEL;VALUE=uri;TYPE=voice:tel:+1-217-555-0134\r\n"
            "CATEGORIES:friend\r\n"
            "NOTE:MET AT THE FAIR\r\n"
            "REV:19950303T000000\r\n"
            "X-MAPLECARDS-RECORD:12\r\n"
            "END:VCARD\r\n");
}

TEST(VcardOf, WritesALocalNumberWithoutAreaCode) {
  for (const std::string_view area : {"XXX", "   ", "21 "}) {
    SCOPED_TRACE(area);
    records::AddressRecord record = testing::Record("A");
    record.area = area;
    EXPECT_NE(VcardOf(record, 1).find("\r\nTEL;VALUE=text;TYPE=voice:555-0134\r\n"), std::string::npos);
  }
}

TEST(VcardOf, LeavesOutEmptyFieldsButTheName) {
  records::AddressRecord record;
  record.area = "XXX";
  EXPECT_EQ(VcardOf(record, 3),
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:\r\nX-MAPLECARDS-RECORD:3\r\nEND:VCARD\r\n");
}

TEST(VcardOf, EscapesTextAndWritesCodePage437AsUtf8) {
  records::AddressRecord record = testing::Record("SMITH, JR.; \\ JOS\x82");
  const std::string card = VcardOf(record, 1);
  EXPECT_NE(card.find("\r\nFN:SMITH\\, JR.\\; \\\\ JOSé\r\n"), std::string::npos) << card;
}

TEST(VcardOf, FoldsLongLinesWithoutSplittingACharacter) {
  records::AddressRecord record = testing::Record("A");
  record.comment = std::string(59, 'C') + std::string(6, '\x82');  // each é is two bytes in UTF-8
  const std::string card = VcardOf(record, 1);
  const std::size_t note = card.find("NOTE:");
  const std::string expected = "NOTE:" + std::string(59, 'C') + "éééééé";
  std::string unfolded;
  std::size_t at = note;
  while (true) {
    const std::size_t end = card.find("\r\n", at);
    ASSERT_LE(end - at, 75u) << "a content line is longer than 75 bytes";
    unfolded += card.substr(at, end - at);
    if (card[end + 2] != ' ') break;
    at = end + 3;
  }
  EXPECT_EQ(unfolded, expected);
  EXPECT_EQ(card.substr(note + 74, 3), "\r\n ") << "the fold falls before the é that would cross byte 75";
}

TEST(VcardOf, WritesRevOnlyForARealDate) {
  records::AddressRecord record = testing::Record("A");
  for (const std::string_view date : {"02-30-1995", "          ", "1995-03-03"}) {
    SCOPED_TRACE(date);
    record.date = date;
    EXPECT_EQ(VcardOf(record, 1).find("REV:"), std::string::npos);
  }
}

}  // namespace
}  // namespace filetool
