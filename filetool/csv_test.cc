// Tests of the CSV that export writes and import reads (RFC 4180).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "filetool/card_normaliser.h"
#include "filetool/csv_reader.h"
#include "filetool/csv_writer.h"
#include "filetool/diagnostics.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<Card> ReadAll(const std::string& text) { return testing::ReadCards<CsvReader>(text); }
using testing::Numbers;

TEST(CsvWriter, WritesTheHeaderAndTrimmedValues) {
  // The names are spelled out rather than built from kFields, so a renamed or reordered field
  // fails here.
  EXPECT_EQ(CsvHeader(),
            "Name,Street,City,State,Zip,Area Code,Prefix,Line Number,Relationship,Comment,Date\r\n");
  EXPECT_EQ(CsvRowOf(testing::Record("JOHN SMITH")),
            "JOHN SMITH,12 MAIN ST,SPRINGFIELD,IL,62701,217,555,0134,FRIEND,MET AT THE FAIR,03-03-1995\r\n");
}

TEST(CsvWriter, QuotesWhatWouldBreakTheRow) {
  records::AddressRecord record;
  record.payee = "SMITH, JR.";
  record.address = "THE \"OLD\" MILL";
  record.city = " LEADING";
  // 0x82 is é in code page 437, the encoding of stored text, so the row must hold its two-byte
  // UTF-8 form.
  record.comment = "CAF\x82";
  // The fields left unset come out as empty values without quotes: the seven commas after the city
  // enclose six of them, State to Relationship.
  EXPECT_EQ(CsvRowOf(record), "\"SMITH, JR.\",\"THE \"\"OLD\"\" MILL\",\" LEADING\",,,,,,,CAFé,\r\n");
}

TEST(CsvWriter, GuardsFormulasOnlyWhenAsked) {
  records::AddressRecord record = testing::Record("=HYPERLINK(1)");
  record.address = "+1 STREET";
  // A lone minus sign is guarded as well: the rule looks at the first character, not at whether a
  // formula follows.
  record.city = "-";
  record.state = "@X";
  record.comment = "=A1, SAYS \"HI\"";
  EXPECT_EQ(CsvRowOf(record),
            "=HYPERLINK(1),+1 STREET,-,@X,62701,217,555,0134,FRIEND,\"=A1, SAYS \"\"HI\"\"\",03-03-1995\r\n")
      << "exact by default, for round trips";
  // The apostrophe goes in before the quoting, so in the comment it stands inside the quotes, as
  // part of the value.
  EXPECT_EQ(
      CsvRowOf(record, true),
      "'=HYPERLINK(1),'+1 STREET,'-,'@X,62701,217,555,0134,FRIEND,\"'=A1, SAYS \"\"HI\"\"\",03-03-1995\r\n");
  EXPECT_EQ(CsvRowOf(testing::Record("A=B"), true), CsvRowOf(testing::Record("A=B")))
      << "only the first character counts";
}

TEST(CsvReader, ReadsItsOwnExport) {
  const std::vector<Card> cards = ReadAll(CsvHeader() + CsvRowOf(testing::Record("JOHN SMITH")));
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].line, 2u);
  EXPECT_EQ(cards[0].name, "JOHN SMITH");
  ASSERT_EQ(cards[0].addresses.size(), 1u);
  EXPECT_EQ(cards[0].addresses[0].zip, "62701");
  ASSERT_TRUE(cards[0].telephoneParts);
  EXPECT_EQ(cards[0].telephoneParts->area, "217");
  EXPECT_EQ(cards[0].telephoneParts->phone, "0134");
  EXPECT_EQ(cards[0].relation, "FRIEND");
  EXPECT_THAT(cards[0].notes, ElementsAre());
}

TEST(CsvReader, ReadsAnOutlookExportWithQuotedCommasAndLineBreaks) {
  const std::vector<Card> cards = ReadAll(testing::Fixture("outlook.csv"));
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].name, "Ann Lee");
  ASSERT_EQ(cards[0].addresses.size(), 1u);
  EXPECT_EQ(cards[0].addresses[0].street, "12 Oak St, Apt 2");
  EXPECT_EQ(cards[0].addresses[0].zip, "62701");
  EXPECT_THAT(Numbers(cards[0]), ElementsAre("home (217) 555-0134"));
  EXPECT_FALSE(cards[0].telephoneParts);
  EXPECT_EQ(cards[0].comment, "Met at \"the\" club,\r\nsecond line");
  EXPECT_EQ(cards[0].relation, "Friend");
  EXPECT_THAT(cards[0].notes, ElementsAre("line 1: columns not read: \"E-mail Address\""));
  EXPECT_EQ(cards[1].line, 4u) << "the quoted line break counts as a line";
  EXPECT_EQ(cards[1].name, "Bob Smith, Jr.");
  EXPECT_EQ(cards[2].line, 6u) << "the blank row is passed over";
  EXPECT_EQ(cards[2].name, "Carol King");
}

TEST(CsvReader, ReadsAThunderbirdExport) {
  const std::vector<Card> cards = ReadAll(testing::Fixture("thunderbird.csv"));
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].name, "Ann Lee");
  ASSERT_EQ(cards[0].addresses.size(), 2u);
  EXPECT_EQ(cards[0].addresses[0].street, "12 Oak St, Apt 2");
  EXPECT_EQ(cards[0].addresses[0].zip, "62701");
  EXPECT_TRUE(cards[0].addresses[0].types.home);
  EXPECT_EQ(cards[0].addresses[1].street, "1 Capitol Ave");
  EXPECT_TRUE(cards[0].addresses[1].types.work);
  EXPECT_THAT(Numbers(cards[0]), ElementsAre("work 217-555-0100", "home 217-555-0134", "cell 217-555-0199"));
  ASSERT_EQ(cards[0].notes.size(), 1u);
  EXPECT_THAT(cards[0].notes[0], HasSubstr("columns not read: \"Nickname\", \"Primary Email\""));
  // A friend: the home address and number; a business card the work ones.
  StoredCard stored = StoreCard(cards[0], records::kFriend, "12-24-2026");
  ASSERT_TRUE(stored.record);
  EXPECT_EQ(stored.record->address.view().substr(0, 17), "12 OAK ST, APT 2 ");
  EXPECT_EQ(stored.record->phone.view(), "0134");
  EXPECT_EQ(stored.unstored,
            "line 2: not stored, the record has no field for it: \"Work Address\", \"Work Phone\", "
            "\"Mobile Number\"");
  stored = StoreCard(cards[0], records::kBusiness, "12-24-2026");
  EXPECT_EQ(stored.record->address.view().substr(0, 14), "1 CAPITOL AVE ");
  EXPECT_EQ(stored.record->phone.view(), "0100");
  EXPECT_EQ(cards[1].name, "");
  EXPECT_EQ(cards[1].organisation, "Acme Plumbing");
  ASSERT_EQ(cards[1].addresses.size(), 1u);
  EXPECT_EQ(cards[1].addresses[0].street, "400 Main St");
  EXPECT_EQ(cards[1].addresses[0].city, "Peoria");
  EXPECT_EQ(cards[1].addresses[0].state, "IL");
  EXPECT_EQ(cards[1].addresses[0].zip, "61602");
  EXPECT_THAT(Numbers(cards[1]), ElementsAre("work 309-555-0100"));
  EXPECT_EQ(cards[2].name, "Иван Петров");
  EXPECT_THAT(Numbers(cards[2]), ElementsAre("cell +7 495 123-45-67"));
}

TEST(CsvReader, ReadsAnOutlookExportInWindows1252) {
  const std::vector<Card> cards = ReadAll(testing::Fixture("outlook_windows1252.csv"));
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].name, "François Dupré");
  EXPECT_EQ(cards[0].comment, "Met at the café – call after 6");
  EXPECT_EQ(cards[0].relation, "Friends;Holiday Card");
  ASSERT_EQ(cards[0].addresses.size(), 1u);
  EXPECT_EQ(cards[0].addresses[0].street, "12 Beacon St");
  EXPECT_EQ(cards[0].addresses[0].country, "United States");
  EXPECT_THAT(Numbers(cards[0]), ElementsAre("home (617) 555-0188", "cell (617) 555-0199"));
  EXPECT_THAT(cards[0].notes, ::testing::Contains(HasSubstr("line 2: not UTF-8: read as Windows-1252")));
  EXPECT_EQ(cards[1].name, "Šárka Žáková");
  EXPECT_EQ(cards[1].organisation, "Harbor Supply Co.");
  EXPECT_EQ(cards[1].organisationSource, "\"Company\"");
  ASSERT_EQ(cards[1].addresses.size(), 1u);
  EXPECT_EQ(cards[1].addresses[0].street, "1 Harbor St");
  EXPECT_EQ(cards[1].addresses[0].zip, "02110");
  EXPECT_TRUE(cards[1].addresses[0].types.work);
  EXPECT_THAT(Numbers(cards[1]), ElementsAre("work (617) 555-0100"));
  EXPECT_THAT(cards[1].notes, ElementsAre()) << "the file is said to be Windows-1252 once";
}

TEST(CsvReader, ReadsAGoogleContactsExport) {
  const std::vector<Card> cards = ReadAll(testing::Fixture("google_contacts.csv"));
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].name, "Jürgen Müller");
  EXPECT_EQ(cards[0].relation, "* myContacts ::: Friends");
  EXPECT_THAT(Numbers(cards[0]), ElementsAre("cell +1 212-555-0147", "home (212) 555-0199"))
      << "the first of several values, typed by the label of the same number";
  EXPECT_THAT(cards[0].unstored, ElementsAre("more values of \"Phone 1 - Value\""));
  ASSERT_EQ(cards[0].addresses.size(), 1u);
  EXPECT_EQ(cards[0].addresses[0].street, "12 W 4th St");
  EXPECT_EQ(cards[0].addresses[0].city, "New York");
  EXPECT_EQ(cards[0].addresses[0].zip, "10012");
  EXPECT_EQ(cards[0].addresses[0].country, "US");
  EXPECT_EQ(cards[1].name, "小明 王");
  EXPECT_EQ(cards[1].organisation, "Acme Trading");
}

TEST(CsvReader, KeepsTheDateColumnOfItsOwnExport) {
  const std::vector<Card> cards = ReadAll(CsvHeader() + CsvRowOf(testing::Record("JOHN SMITH")));
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].date, "03-03-1995");
}

TEST(CsvReader, TakesByteOrderMarkBareLineEndsAndShortRows) {
  const std::vector<Card> cards = ReadAll("\xEF\xBB\xBF\"Name\",Phone\nAnn\r\"Bob\",555-0100,extra\n");
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].name, "Ann");
  EXPECT_THAT(Numbers(cards[0]), ElementsAre());
  EXPECT_EQ(cards[1].name, "Bob");
  EXPECT_THAT(Numbers(cards[1]), ElementsAre("555-0100"));
}

TEST(CsvReader, GivesNothingForAnEmptyInput) {
  // No header at all is not an error, unlike a header without a known column, which
  // RefusesBrokenFiles covers.
  EXPECT_TRUE(ReadAll("").empty());
  EXPECT_TRUE(ReadAll("Name\r\n").empty());
}

TEST(CsvReader, RefusesBrokenFiles) {
  struct {
    std::string text;
    std::string error;
  } const kCases[] = {
      {"Name,Comment\r\nAnn,\"open\r\nand never closed\r\n", "line 2: a quoted value that is never closed"},
      {"Name\r\n\"Ann\"x\r\n", "line 2: text after the closing quote of a value"},
      {"Email,Birthday\r\na@b.c,1970\r\n", "line 1: the first row names no column of an address card"},
      {"BEGIN:VCARD\r\nFN:Ann\r\n", "line 1: the first row names no column"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(testing::ErrorOf([&] { ReadAll(c.text); }), HasSubstr(c.error));
  }
}

TEST(CsvReader, RefusesARowLongerThanItsLimit) {
  // The value is one character over the limit and its quotes are closed, so only the length can be
  // the reason for the refusal.
  EXPECT_THROW(ReadAll("Name\r\n\"" + std::string(kMaxLineLength + 1, 'x') + "\"\r\n"), ToolError);
}

}  // namespace
}  // namespace filetool
