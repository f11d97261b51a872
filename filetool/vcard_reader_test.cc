// Tests of reading vCards as phones and mail clients write them, and of broken ones.
#include "filetool/vcard_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "filetool/diagnostics.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<Card> ReadAll(const std::string& text) { return testing::ReadCards<VcardReader>(text); }
using testing::Numbers;

TEST(VcardReader, ReadsAnIphoneExport) {
  const std::vector<Card> cards = ReadAll(testing::Fixture("iphone_3_0.vcf"));
  ASSERT_EQ(cards.size(), 2u);
  const Card& card = cards[0];
  EXPECT_EQ(card.line, 1u);
  EXPECT_EQ(card.name, "Jürgen Müller");
  ASSERT_EQ(card.addresses.size(), 1u);
  const CardAddress& address = card.addresses[0];
  EXPECT_EQ(address.street, "12 Königstraße\nApt 3") << "the grouped ADR, its \\n undone";
  EXPECT_EQ(address.city, "New York");
  EXPECT_EQ(address.state, "NY");
  EXPECT_EQ(address.zip, "10001-2345");
  EXPECT_EQ(address.country, "USA");
  EXPECT_TRUE(address.types.home);
  EXPECT_EQ(address.preference, 1);
  EXPECT_THAT(Numbers(card), ElementsAre("home +1 212 555 0199", "cell pref (212) 555-0147"))
      << "type=pref among the types";
  EXPECT_EQ(card.telephones[1].ordinal, 2u);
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
  EXPECT_THAT(Numbers(cards[0]), ElementsAre("home 503-555-0188", "cell pref +15035550123"))
      << "TEL;CELL;PREF: types without a key";
  ASSERT_EQ(cards[0].addresses.size(), 1u);
  EXPECT_EQ(cards[0].addresses[0].street, "1200 Søndre Ave");
  EXPECT_EQ(cards[0].addresses[0].zip, "97201");
  EXPECT_EQ(cards[0].addresses[0].country, "United States")
      << "a soft line break joins the ADR with its next line";
  EXPECT_EQ(cards[0].comment, "Business contact from the conference\r\nsecond line");
  EXPECT_EQ(cards[1].name, "José García") << "no FN: the name is made from N, in ISO-8859-1";
  EXPECT_THAT(Numbers(cards[1]), ElementsAre("work fax 5035550100", "work (503) 555-0111 ext. 4"));
}

TEST(VcardReader, ReadsAThunderbirdVersion4Card) {
  const std::vector<Card> cards = ReadAll(testing::Fixture("thunderbird_4_0.vcf"));
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].name, "Dr. Siobhán O'Brien");
  EXPECT_THAT(Numbers(cards[0]), ElementsAre("work 617-555-0166", "cell pref tel:+1-617-555-0123"))
      << "PREF=1";
  ASSERT_EQ(cards[0].addresses.size(), 1u);
  EXPECT_EQ(cards[0].addresses[0].street, "1 Harbor Street, Suite 400");
  EXPECT_TRUE(cards[0].addresses[0].types.work);
  EXPECT_EQ(cards[0].comment,
            "A long note that Thunderbird folds at seventy-five octets when it writes the card to a file, "
            "and goes on.");
  EXPECT_EQ(cards[0].relation, "business");
}

// The local time zone for one test, put back afterwards.
class LocalTime {
 public:
  // TZ belongs to the whole process, and tzset makes the C library read it again. The object
  // therefore has to be a named variable that outlives the reading; a temporary would put the old
  // zone back at the end of its own statement.
  explicit LocalTime(const char* zone) {
    // Copied into a string, because the setenv that follows may invalidate the text getenv points
    // to.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~LocalTime() {
    // A TZ that was not set is removed again, so that later tests get the system's own zone back.
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Without a value when TZ was not set, which is not the same as set to an empty text.
  std::optional<std::string> old_;
};

TEST(VcardReader, ReadsOutlooksWindows1252AndNamesWhatTheRecordCannotHold) {
  const LocalTime local("UTC0");
  const std::vector<Card> cards = ReadAll(testing::Fixture("outlook_2_1_windows1252.vcf"));
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].name, "Šimon Žák") << "CHARSET=Windows-1252 under quoted-printable";
  EXPECT_EQ(cards[0].organisation, "Žák & Co.");
  EXPECT_EQ(cards[0].comment, "Supplier – pays in 30 days");
  ASSERT_EQ(cards[0].addresses.size(), 1u);
  EXPECT_EQ(cards[0].addresses[0].street, "200 W Madison St");
  EXPECT_EQ(cards[0].addresses[0].country, "United States of America");
  EXPECT_THAT(Numbers(cards[0]), ElementsAre("work (312) 555-0142", "cell (312) 555-0143"));
  EXPECT_EQ(cards[0].date, "01-05-2024") << "REV in UTC, read as the local day";
  EXPECT_THAT(cards[0].unstored, ElementsAre("TITLE", "1 more TEL", "URL", "EMAIL", "NICKNAME", "PHOTO",
                                             "X-MS-OL-DEFAULT-POSTAL-ADDRESS"));
  EXPECT_THAT(cards[0].notes, ElementsAre());
  EXPECT_EQ(cards[1].name, "FRANÇOIS DUPRÉ") << "no CHARSET and not UTF-8: Windows-1252";
  EXPECT_THAT(cards[1].notes,
              ElementsAre("line 23: N: not UTF-8: read as Windows-1252, as is all text of the "
                          "file that is not UTF-8"))
      << "said once, for the first value";
}

TEST(VcardReader, ReadsTheDayOfEveryFormOfRev) {
  const LocalTime local("EST5");  // five hours behind UTC, no summer time
  struct {
    std::string rev;
    std::string date;
  } const kCases[] = {
      {"19950303T000000", "03-03-1995"},
      {"1995-03-03T00:00:00", "03-03-1995"},
      {"1995-03-03", "03-03-1995"},
      {"20240105T031500Z", "01-04-2024"},
      {"2024-01-05T03:15:00+01:00", "01-04-2024"},
      {"2024-01-05T21:15:00-0800", "01-06-2024"},
      {"19950230T000000", ""},
      {"yesterday", ""},
  };
  // A stamp with Z or an offset is moved to the local zone before its day is taken: 03:15 at
  // +01:00 is 02:15 UTC and 21:15 of the evening before at EST5, so January 4; 21:15 at -0800 is
  // 05:15 UTC of January 6 and 00:15 local, so January 6. A stamp without a zone keeps its day.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rev);
    const std::vector<Card> cards = ReadAll("BEGIN:VCARD\r\nFN:A\r\nREV:" + c.rev + "\r\nEND:VCARD\r\n");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].date, c.date);
    // A REV that gives no day, February 30 included, leaves the date empty and must leave exactly
    // one note.
    EXPECT_EQ(cards[0].notes.size(), c.date.empty() ? 1u : 0u);
  }
}

TEST(VcardReader, TakesItsOwnTelephoneFieldsOnlyWhileTheTelIsTheOneWrittenWithThem) {
  const std::string head = "BEGIN:VCARD\r\nFN:A\r\nX-MAPLECARDS-TELEPHONE:217;555;\r\n";
  std::vector<Card> cards = ReadAll(head + "TEL;VALUE=text:(217) 555\r\nEND:VCARD\r\n");
  ASSERT_EQ(cards.size(), 1u);
  ASSERT_EQ(cards[0].telephones.size(), 1u);
  ASSERT_TRUE(cards[0].telephones[0].exact);
  EXPECT_EQ(cards[0].telephones[0].exact->area, "217");
  EXPECT_EQ(cards[0].telephones[0].exact->prenum, "555");
  EXPECT_EQ(cards[0].telephones[0].exact->phone, "");
  cards = ReadAll(head + "TEL:(217) 555-0199\r\nEND:VCARD\r\n");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_FALSE(cards[0].telephones.at(0).exact) << "another program changed the number: the new one counts";
  EXPECT_FALSE(cards[0].telephoneParts);
  // An area code alone has no TEL: the fields stand on their own.
  cards = ReadAll("BEGIN:VCARD\r\nFN:A\r\nX-MAPLECARDS-TELEPHONE:217;;\r\nEND:VCARD\r\n");
  ASSERT_EQ(cards.size(), 1u);
  ASSERT_TRUE(cards[0].telephoneParts);
  EXPECT_EQ(cards[0].telephoneParts->area, "217");
}

TEST(VcardReader, TakesBareLineFeedsTabFoldsAndAnyCase) {
  const std::vector<Card> cards =
      ReadAll("\n\nbegin:vcard\nversion:4.0\nfn:Ann\n\tLee\nnote;language=en:a\\;b\\nc\\\\d\nEnd:VCard\n");
  ASSERT_EQ(cards.size(), 1u);
  // The two blank lines before the card are skipped but still counted.
  EXPECT_EQ(cards[0].line, 3u);
  // Unfolding takes out the line end and the one tab after it, so no blank is left between the two
  // pieces.
  EXPECT_EQ(cards[0].name, "AnnLee");
  // Escapes are undone from left to right: the doubled backslash before d gives one backslash and
  // a plain d.
  EXPECT_EQ(cards[0].comment, "a;b\nc\\d");
}

TEST(VcardReader, NotesWhatItCannotRead) {
  const std::vector<Card> cards = ReadAll(
      "BEGIN:VCARD\r\n"
      "FN;CHARSET=X-NO-SUCH-SET:Ivan\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE:=ZZ\r\n"
      "just some words\r\n"
      "END:VCARD\r\n");
  ASSERT_EQ(cards.size(), 1u);
  // Neither an unknown character set nor a broken escape costs the card its value; the text is
  // kept and a note added.
  EXPECT_EQ(cards[0].name, "Ivan");
  EXPECT_EQ(cards[0].comment, "=ZZ");
  EXPECT_THAT(cards[0].notes,
              ElementsAre("line 2: FN: the character set \"X-NO-SUCH-SET\" is unknown; read as UTF-8",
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
  // The cases give only a part of the message, hence HasSubstr. A card without an end is reported
  // at the line it starts on, a nested one at the inner BEGIN, and a control character in the
  // quoted text has to appear as a visible escape.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(testing::ErrorOf([&] { ReadAll(c.text); }), HasSubstr(c.error));
  }
}

TEST(VcardReader, RefusesALineLongerThanItsLimit) {
  // The value alone has kMaxLineLength bytes, so "NOTE:" takes the line five bytes over the limit.
  const std::string huge = "BEGIN:VCARD\r\nNOTE:" + std::string(kMaxLineLength, 'x') + "\r\nEND:VCARD\r\n";
  EXPECT_THROW(ReadAll(huge), ToolError);
  std::string folded = "BEGIN:VCARD\r\nNOTE:";
  // The division rounds down and the 1 makes up for it: a limit of 5500 would give 6 pieces, 6000
  // bytes in all. Each piece ends with a line break and a blank, which makes the next one its
  // continuation.
  for (std::size_t i = 0; i < kMaxLineLength / 1000 + 1; ++i) folded += std::string(1000, 'y') + "\r\n ";
  EXPECT_THROW(ReadAll(folded + "\r\nEND:VCARD\r\n"), ToolError) << "folded pieces count together";
}

}  // namespace
}  // namespace filetool
