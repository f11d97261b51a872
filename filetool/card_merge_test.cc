// Tests of card files as content lines, and of a record's change merged into a phone's card.
#include "filetool/card_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "filetool/test_support.h"
#include "filetool/vcard_writer.h"

namespace filetool {
namespace {

using testing::ErrorOf;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(SplitCard, ReadsTheLinesAndTheUidOfOneCard) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:\r\n abc-1\r\nitem1.TEL;TYPE=cell:555\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nb\r\nEND:VCARD\r\n";
  const CardText text = SplitCard(card);
  EXPECT_EQ(text.uid, "abc-1");
  ASSERT_EQ(text.lines.size(), 6u);
  EXPECT_EQ(text.lines[2].raw, "UID:\r\n abc-1\r\n");
  EXPECT_EQ(text.lines[3].name, "TEL");
  EXPECT_EQ(text.lines[4].raw, "NOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nb\r\n");
}

TEST(SplitCard, RefusesWhatIsNotOneCard) {
  const struct {
    const char* text;
    const char* error;
  } kCases[] = {
      {"", "not a vCard: the file is empty"},
      {"\x89PNG\r\n\x1a\n", "not a vCard: it does not begin with BEGIN:VCARD"},
      {"BEGIN:VCARD\nFN:A\n", "the card has no END:VCARD"},
      {"BEGIN:VCARD\nEND:VCARD\nBEGIN:VCARD\nEND:VCARD\n", "more than one card in the file"},
      {"BEGIN:VCARD\nBEGIN:VCARD\nEND:VCARD\n", "a card inside the card"},
      {"BEGIN:VCARD\nUID:a\nUID:b\nEND:VCARD\n", "two different UIDs"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorOf([&] { SplitCard(c.text); }), c.error);
  }
}

// A card as a phone keeps it: more than the record holds, in the phone's own order.
constexpr std::string_view kPhoneCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Phone//EN\r\n"
    "UID:phone-1\r\n"
    "N:Smith;Ann;;;\r\n"
    "FN:Ann Smith\r\n"
    "ORG:Acme\r\n"
    "EMAIL;TYPE=INTERNET:ann@example.org\r\n"
    "TEL;TYPE=CELL:+1 860 555 0001\r\n"
    "item1.TEL:+1 (212) 555-0199\r\n"
    "item1.X-ABLabel:office\r\n"
    "ADR;TYPE=HOME:;;12 Main St;Hartford;CT;06101;USA\r\n"
    "CATEGORIES:Family,friend\r\n"
    "NOTE:met at the fair\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8U\r\n"
    " HRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/wAALCAABAAEBAREA\r\n"
    "BDAY:1980-04-01\r\n"
    "X-PHONE-COLOR:blue\r\n"
    "END:VCARD\r\n";

// kPhoneCard as its record.
records::AddressRecord AnnAsStored() {
  records::AddressRecord record = testing::Record("ANN SMITH", "HARTFORD", "06101");
  record.state = "CT";
  record.area = "860";
  record.phone = "0001";
  return record;
}

std::string Merged(const records::AddressRecord& old, const records::AddressRecord& changed) {
  return MergeRecordIntoCard(kPhoneCard, old, changed, VcardOf(changed, 7, "phone-1", VcardVersion::k3));
}

// The lines of kPhoneCard a merge must keep whatever changed.
constexpr std::string_view kKeptLines[] = {
    "PRODID:-//Phone//EN\r\n",
    "UID:phone-1\r\n",
    "ORG:Acme\r\n",
    "EMAIL;TYPE=INTERNET:ann@example.org\r\n",
    "item1.X-ABLabel:office\r\n",
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8U\r\n"
    " HRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/wAALCAABAAEBAREA\r\n",
    "BDAY:1980-04-01\r\n",
    "X-PHONE-COLOR:blue\r\n",
};

TEST(MergeRecordIntoCard, ReplacesOnlyWhatChangedAndKeepsTheRest) {
  records::AddressRecord changed = AnnAsStored();
  changed.comment = "MOVED TO BOSTON";
  changed.city = "BOSTON";
  changed.state = "MA";
  changed.date = "04-05-2025";
  const std::string merged = Merged(AnnAsStored(), changed);
  for (const std::string_view line : kKeptLines) EXPECT_THAT(merged, HasSubstr(line));
  // Unchanged parts stay as the phone wrote them, accents and case included.
  EXPECT_THAT(merged, HasSubstr("FN:Ann Smith\r\n"));
  EXPECT_THAT(merged, HasSubstr("N:Smith;Ann;;;\r\n"));
  EXPECT_THAT(merged, HasSubstr("TEL;TYPE=CELL:+1 860 555 0001\r\n"));
  EXPECT_THAT(merged, HasSubstr("CATEGORIES:Family,friend\r\n"));
  EXPECT_THAT(merged, HasSubstr("NOTE:MOVED TO BOSTON\r\n"));
  EXPECT_THAT(merged, HasSubstr("ADR;TYPE=HOME:;;12 Main St;BOSTON;MA;06101;USA\r\n"))
      << "the street as the phone wrote it, the type and the country kept";
  EXPECT_THAT(merged, Not(HasSubstr("Hartford")));
  EXPECT_THAT(merged, HasSubstr("REV:2025-04-05T00:00:00\r\n"));
  EXPECT_THAT(merged, HasSubstr("X-MAPLECARDS-RECORD:7\r\n"));
  EXPECT_TRUE(merged.starts_with("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
  EXPECT_TRUE(
      merged.ends_with("X-PHONE-COLOR:blue\r\n"
                       "REV:2025-04-05T00:00:00\r\nX-MAPLECARDS-RECORD:7\r\nEND:VCARD\r\n"));
}

TEST(MergeRecordIntoCard, ReplacesTheTelephoneTheRecordHoldsAndTheRelationAmongCategories) {
  records::AddressRecord old = AnnAsStored();
  old.area = "212";
  old.phone = "0199";
  records::AddressRecord changed = old;
  changed.phone = "0200";
  changed.relation = records::kBusiness;
  const std::string merged = Merged(old, changed);
  EXPECT_THAT(merged, HasSubstr("TEL;TYPE=CELL:+1 860 555 0001\r\n"));  // the other number
  EXPECT_THAT(merged, Not(HasSubstr("0199")));
  EXPECT_THAT(merged, HasSubstr("item1.TEL"));  // the label keeps its number
  EXPECT_THAT(merged, HasSubstr("212-555-0200"));
  EXPECT_THAT(merged, HasSubstr("CATEGORIES:Family\r\n"));
  EXPECT_THAT(merged, HasSubstr("CATEGORIES:business\r\n"));
  EXPECT_THAT(merged, Not(HasSubstr("friend")));
}

TEST(MergeRecordIntoCard, WithoutTheOldRecordReplacesEveryPartTheRecordOwns) {
  records::AddressRecord changed = AnnAsStored();
  changed.payee = "ANN JONES";
  const std::string merged = MergeRecordIntoCard(kPhoneCard, std::nullopt, changed,
                                                 VcardOf(changed, 1, "phone-1", VcardVersion::k3));
  for (const std::string_view line : kKeptLines) EXPECT_THAT(merged, HasSubstr(line));
  EXPECT_THAT(merged, HasSubstr("FN:ANN JONES\r\n"));
  EXPECT_THAT(merged, Not(HasSubstr("Smith")));
  EXPECT_THAT(merged, HasSubstr("NOTE:MET AT THE FAIR\r\n"));
}

}  // namespace
}  // namespace filetool
