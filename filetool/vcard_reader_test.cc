// Tests of reading vCards as phones and mail clients write them, and of broken ones.
#include "filetool/vcard_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "filetool/diagnostics.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<Card> ReadAll(const std::string& text) { return testing::ReadCards<VcardReader>(text); }

TEST(VcardReader, ReadsAnIphoneExport) {
  const std::vector<Card> cards = ReadAll(testing::Fixture("iphone_3_0.vcf"));
  ASSERT_EQ(cards.size(), 2u);
  const Card& card = cards[0];
  EXPECT_EQ(card.line, 1u);
  EXPECT_EQ(card.name, "Jürgen Müller");
  EXPECT_EQ(card.street, "12 Königstraße\nApt 3") << "the grouped ADR, its \\n undone";
  EXPECT_EQ(card.city, "New York");
  EXPECT_EQ(card.state, "NY");
  EXPECT_EQ(card.zip, "10001-2345");
  EXPECT_EQ(card.telephone, "(212) 555-0147") << "the number of type pref";
  EXPECT_EQ(card.relation, "Family,Friend");
  EXPECT_EQ(card.comment, "Met at the fair, 2019. Likes coffee_beans.");
  EXPECT_THAT(card.notes, ElementsAre()) << "the folded base64 photo is passed over";
  EXPECT_EQ(cards[1].line, 18u);
  EXPECT_EQ(cards[1].name, "Acme Plumbing");
  EXPECT_EQ(cards[1].relation, "");
}

TEST(VcardReader, ReadsQuotedPrintableAndLatin1FromAnAndroidExport) {
  const std::vector<Card> cards = ReadAll(testing::Fixture("android_2_1.vcf"));
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].name, "Björn Åström");
  EXPECT_EQ(cards[0].telephone, "+15035550123") << "TEL;CELL;PREF wins over the first TEL";
  EXPECT_EQ(cards[0].street, "1200 Søndre Ave") << "a soft line break joins the ADR with its next line";
  EXPECT_EQ(cards[0].zip, "97201");
  EXPECT_EQ(cards[0].comment, "Business contact from the conference\r\nsecond line");
  EXPECT_EQ(cards[1].name, "José García") << "no FN: the name is made from N, in ISO-8859-1";
  EXPECT_EQ(cards[1].telephone, "(503) 555-0111 ext. 4") << "a fax number only when there is no other";
}

TEST(VcardReader, ReadsAThunderbirdVersion4Card) {
  const std::vector<Card> cards = ReadAll(testing::Fixture("thunderbird_4_0.vcf"));
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].name, "Dr. Siobhán O'Brien");
  EXPECT_EQ(cards[0].telephone, "tel:+1-617-555-0123") << "PREF=1";
  EXPECT_EQ(cards[0].street, "1 Harbor Street, Suite 400");
  EXPECT_EQ(cards[0].comment,
            "A long note that Thunderbird folds at seventy-five octets when it writes the card to a file, "
            "and goes on.");
  EXPECT_EQ(cards[0].relation, "business");
}

TEST(VcardReader, TakesBareLineFeedsTabFoldsAndAnyCase) {
  const std::vector<Card> cards =
      ReadAll("\n\nbegin:vcard\nversion:4.0\nfn:Ann\n\tLee\nnote;language=en:a\\;b\\nc\\\\d\nEnd:VCard\n");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].line, 3u);
  EXPECT_EQ(cards[0].name, "AnnLee");
  EXPECT_EQ(cards[0].comment, "a;b\nc\\d");
}

TEST(VcardReader, NotesWhatItCannotRead) {
  const std::vector<Card> cards = ReadAll(
      "BEGIN:VCARD\r\n"
      "FN;CHARSET=KOI8-R:Ivan\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE:=ZZ\r\n"
      "just some words\r\n"
      "END:VCARD\r\n");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].name, "Ivan");
  EXPECT_EQ(cards[0].comment, "=ZZ");
  EXPECT_THAT(cards[0].notes,
              ElementsAre("line 2: FN: the character set \"KOI8-R\" was read as UTF-8",
                          "line 3: NOTE: a broken quoted-printable escape was kept as written",
                          "line 4: a line without ':' was not read"));
}

TEST(VcardReader, RefusesAFileThatIsNoVcardFile) {
  struct {
    std::string text;
    std::string error;
  } const kCases[] = {
      {"Name,Street\r\nAnn,Oak St\r\n", "line 1: not a vCard: BEGIN:VCARD expected, found \"Name,Street\""},
      {"BEGIN:VCARD\r\nFN:Ann\r\n", "line 1: the card has no END:VCARD"},
      {"BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nEND:VCARD\r\n", "line 4: not a vCard"},
      {"BEGIN:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\nEND:VCARD\r\n",
       "line 2: a card inside the card of line 1"},
      {"BEGIN:VCALENDAR\r\n", "line 1: not a vCard"},
      {"\x1B[31mred\r\n", "found \"\\u{001B}[31mred\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(testing::ErrorOf([&] { ReadAll(c.text); }), HasSubstr(c.error));
  }
}

TEST(VcardReader, RefusesALineLongerThanItsLimit) {
  const std::string huge = "BEGIN:VCARD\r\nNOTE:" + std::string(kMaxLineLength, 'x') + "\r\nEND:VCARD\r\n";
  EXPECT_THROW(ReadAll(huge), ToolError);
  std::string folded = "BEGIN:VCARD\r\nNOTE:";
  for (std::size_t i = 0; i < kMaxLineLength / 1000 + 1; ++i) folded += std::string(1000, 'y') + "\r\n ";
  EXPECT_THROW(ReadAll(folded + "\r\nEND:VCARD\r\n"), ToolError) << "folded pieces count together";
}

}  // namespace
}  // namespace filetool
