// Tests of card files as content lines, and of a record's change merged into a phone's card.
#include "filetool/card_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "filetool/field_rules.h"
#include "filetool/test_support.h"
#include "filetool/vcard_writer.h"

namespace filetool {
namespace {

using testing::ErrorOf;
using ::testing::HasSubstr;
using ::testing::Not;

// Eight physical lines make six content lines: the UID is folded after its colon, and the NOTE
// runs on through a quoted-printable soft break.
TEST(SplitCard, ReadsTheLinesAndTheUidOfOneCard) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:\r\n abc-1\r\nitem1.TEL;TYPE=cell:555\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nb\r\nEND:VCARD\r\n";
  const CardText text = SplitCard(card);
  // The value stands wholly on the folded line, so a reader taking only the first physical line
  // would find an empty UID.
  EXPECT_EQ(text.uid, "abc-1");
  ASSERT_EQ(text.lines.size(), 6u);
  EXPECT_EQ(text.lines[2].raw, "UID:\r\n abc-1\r\n");
  EXPECT_EQ(text.lines[3].name, "TEL");
  // The "b" has no leading blank; only the "=" before it makes it part of the NOTE.
  EXPECT_EQ(text.lines[4].raw, "NOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nb\r\n");
}

// Each case stops at a different check of SplitCard. The two UIDs fail at the second UID line,
// before END:VCARD is reached.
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
  // The telephone is the 860 one because that TEL comes first in the card. Fields not set here,
  // such as the street and comment, come from testing::Record.
  records::AddressRecord record = testing::Record("ANN SMITH", "HARTFORD", "06101");
  record.state = "CT";
  record.area = "860";
  record.phone = "0001";
  return record;
}

// The writer's card has the phone card's UID and version 3.0, so the replacement lines suit the
// card they go into. The record number is 7, which the expectations look for.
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
  // Taking the 212 number as the old one makes the record match the second TEL, so a merge that
  // simply replaced the first would fail here.
  records::AddressRecord old = AnnAsStored();
  old.area = "212";
  old.phone = "0199";
  records::AddressRecord changed = old;
  changed.phone = "0200";
  changed.relation = records::kBusiness;
  const std::string merged = Merged(old, changed);
  EXPECT_THAT(merged, HasSubstr("TEL;TYPE=CELL:+1 860 555 0001\r\n"));  // the other number
  // The old number must be gone, not merely joined by the new one.
  EXPECT_THAT(merged, Not(HasSubstr("0199")));
  EXPECT_THAT(merged, HasSubstr("item1.TEL"));  // the label keeps its number
  EXPECT_THAT(merged, HasSubstr("212-555-0200"));
  // Family stays in the phone's own line, while the new relationship arrives in a separate one.
  EXPECT_THAT(merged, HasSubstr("CATEGORIES:Family\r\n"));
  EXPECT_THAT(merged, HasSubstr("CATEGORIES:business\r\n"));
  EXPECT_THAT(merged, Not(HasSubstr("friend")));
}

// With no old record to compare, all parts count as changed, and of several TEL or ADR the first
// is replaced.
TEST(MergeRecordIntoCard, WithoutTheOldRecordReplacesEveryPartTheRecordOwns) {
  records::AddressRecord changed = AnnAsStored();
  changed.payee = "ANN JONES";
  const std::string merged = MergeRecordIntoCard(kPhoneCard, std::nullopt, changed,
                                                 VcardOf(changed, 1, "phone-1", VcardVersion::k3));
  for (const std::string_view line : kKeptLines) EXPECT_THAT(merged, HasSubstr(line));
  EXPECT_THAT(merged, HasSubstr("FN:ANN JONES\r\n"));
  // Smith stands in both N and FN, so this fails if only one of them is replaced.
  EXPECT_THAT(merged, Not(HasSubstr("Smith")));
  // The comment has the same content as before, yet it now appears in the record's capitals: proof
  // that an unchanged part was rewritten too.
  EXPECT_THAT(merged, HasSubstr("NOTE:MET AT THE FAIR\r\n"));
}

// Cards as phones write them, each with the record a sync stored for it.
constexpr std::string_view kIphoneCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Apple Inc.//iPhone OS 17.2//EN\r\n"
    "N:Lee;Ann;;;\r\n"
    "FN:Ann Lee\r\n"
    "TEL;type=CELL;type=VOICE;type=pref:(415) 555-0123\r\n"
    "TEL;type=HOME;type=VOICE:(415) 555-0188\r\n"
    "item1.TEL:(415) 555-0177\r\n"
    "item1.X-ABLabel:_$!<Other>!$_\r\n"
    "item2.ADR;type=WORK;type=pref:PO Box 7;Suite 5;1 Market St;San Francisco;CA;94105;United States\r\n"
    "item2.X-ABADR:us\r\n"
    "END:VCARD\r\n";

constexpr std::string_view kAndroidCard =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=85str=C3=B6m;Bj=C3=B6rn;;;\r\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Bj=C3=B6rn =C3=85str=C3=B6m\r\n"
    "TEL;CELL;PREF:+15035550123\r\n"
    "TEL;HOME:503-555-0188\r\n"
    "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;1200 S=C3=B8ndre Ave;Portland;OR;97201;=\r\n"
    "United States\r\n"
    "END:VCARD\r\n";

constexpr std::string_view kThunderbirdCard =
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:Siobhan OBrien\r\n"
    "TEL;TYPE=work;VALUE=TEXT:617-555-0166\r\n"
    "TEL;TYPE=cell;PREF=1;VALUE=URI:tel:+1-617-555-0123\r\n"
    "CATEGORIES:business\r\n"
    "END:VCARD\r\n";

constexpr std::string_view kAbroadCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "FN:Ann Abroad\r\n"
    "TEL;TYPE=HOME:+44 20 7946 0018\r\n"
    "END:VCARD\r\n";

constexpr std::string_view kTwoOfOneNumber =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "FN:Acme\r\n"
    "TEL;TYPE=HOME:555-0100\r\n"
    "TEL;TYPE=WORK:555-0100\r\n"
    "CATEGORIES:business\r\n"
    "END:VCARD\r\n";

struct MergeCase {
  const char* name;
  std::string_view card;
  bool heldKnown;  // the state says which TEL and ADR (else: an earlier version's state)
  void (*edit)(records::AddressRecord&);
  // The text of the card the edit rewrites, and what it becomes ("" when a line goes); an empty
  // `from` adds the line before END:VCARD.
  std::vector<std::pair<std::string, std::string>> rewrites;
  // Whether the card then reads as the record: not when the number it showed is gone and
  // another one is left, nor without the state.
  bool readsBack = true;
};

const MergeCase kMerges[] = {
    {"iPhoneNumber",
     kIphoneCard,
     true,
     [](records::AddressRecord& r) { r.phone = "0999"; },
     {{"TEL;type=CELL;type=VOICE;type=pref:(415) 555-0123\r\n",
       "TEL;type=CELL;type=VOICE;type=pref:+1-415-555-0999\r\n"}}},
    {"iPhoneCity",
     kIphoneCard,
     true,
     [](records::AddressRecord& r) { r.city = "OAKLAND"; },
     {{";San Francisco;", ";OAKLAND;"}}},
    // The record's street is "1 MARKET ST, SUITE 5, PO", cut to its 25 characters.
    {"iPhoneHouseNumber",
     kIphoneCard,
     true,
     [](records::AddressRecord& r) { r.address = "2 MARKET ST, SUITE 5, PO"; },
     {{"PO Box 7;Suite 5;1 Market St;", "PO Box 7;Suite 5;2 MARKET ST;"}}},
    {"iPhoneSuite",
     kIphoneCard,
     true,
     [](records::AddressRecord& r) { r.address = "1 MARKET ST, SUITE 6"; },
     {{"PO Box 7;Suite 5;1 Market St;", ";;1 MARKET ST\\, SUITE 6;"}}},
    {"iPhoneNewStreet",
     kIphoneCard,
     true,
     [](records::AddressRecord& r) { r.address = "9 ELM ST"; },
     {{"PO Box 7;Suite 5;1 Market St;", ";;9 ELM ST;"}}},
    {"iPhoneAddressBlanked",
     kIphoneCard,
     true,
     [](records::AddressRecord& r) { r.address = r.city = r.state = r.zip = ""; },
     {{"item2.ADR;type=WORK;type=pref:PO Box 7;Suite 5;1 Market St;San Francisco;CA;94105;United States\r\n",
       ""}}},
    {"AndroidNumber",
     kAndroidCard,
     true,
     [](records::AddressRecord& r) { r.prenum = "556"; },
     {{"TEL;CELL;PREF:+15035550123\r\n", "TEL;CELL;PREF:+1-503-556-0123\r\n"}}},
    {"AndroidZip",
     kAndroidCard,
     true,
     [](records::AddressRecord& r) { r.zip = "97209"; },
     {{"ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;1200 S=C3=B8ndre Ave;Portland;OR;97201;=\r\n"
       "United States\r\n",
       "ADR;HOME;CHARSET=UTF-8:;;1200 Søndre Ave;Portland;OR;97209;United States\r\n"}}},
    {"AndroidName",
     kAndroidCard,
     true,
     [](records::AddressRecord& r) { r.payee = "BJORN ASTROM-LEE"; },
     {{"N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=85str=C3=B6m;Bj=C3=B6rn;;;\r\n",
       "N;CHARSET=UTF-8:ASTROM-LEE;BJORN;;;\r\n"},
      {"FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Bj=C3=B6rn =C3=85str=C3=B6m\r\n",
       "FN;CHARSET=UTF-8:BJORN ASTROM-LEE\r\n"}}},
    {"ThunderbirdLocalNumber",
     kThunderbirdCard,
     true,
     [](records::AddressRecord& r) {
       r.area = "XXX";
       r.phone = "0999";
     },
     {{"TEL;TYPE=cell;PREF=1;VALUE=URI:tel:+1-617-555-0123\r\n",
       "TEL;TYPE=cell;PREF=1;VALUE=text:555-0999\r\n"}}},
    {"ThunderbirdNumber",
     kThunderbirdCard,
     true,
     [](records::AddressRecord& r) { r.area = "857"; },
     {{"TEL;TYPE=cell;PREF=1;VALUE=URI:tel:+1-617-555-0123\r\n",
       "TEL;TYPE=cell;PREF=1;VALUE=URI:tel:+1-857-555-0123\r\n"}}},
    {"ANumberForACardWithOnlyAForeignOne",
     kAbroadCard,
     true,
     [](records::AddressRecord& r) {
       r.area = "617";
       r.prenum = "555";
       r.phone = "0100";
     },
     {{"", "TEL;TYPE=HOME,VOICE:+1-617-555-0100\r\n"}}},
    {"TheHeldOfTwoEqualNumbers",
     kTwoOfOneNumber,
     true,
     [](records::AddressRecord& r) { r.phone = "0101"; },
     {{"TEL;TYPE=WORK:555-0100\r\n", "TEL;TYPE=WORK:555-0101\r\n"}}},
    {"WithoutTheStateTheFirstThatGaveTheRecord",
     kTwoOfOneNumber,
     false,
     [](records::AddressRecord& r) { r.phone = "0101"; },
     {{"TEL;TYPE=HOME:555-0100\r\n", "TEL;TYPE=HOME:555-0101\r\n"}},
     false},
    {"NumberRemoved",
     kThunderbirdCard,
     true,
     [](records::AddressRecord& r) {
       r.area = "XXX";
       r.prenum = r.phone = "";
     },
     {{"TEL;TYPE=cell;PREF=1;VALUE=URI:tel:+1-617-555-0123\r\n", ""}},
     false},
};

// The text with its folded lines joined.
std::string Unfolded(std::string text) {
  for (std::size_t at; (at = text.find("\r\n ")) != std::string::npos;) text.erase(at, 3);
  return text;
}

class MergeIntoAPhonesCard : public ::testing::TestWithParam<MergeCase> {};

// The edit rewrites one line of the card and no other, and the card then reads as the record.
TEST_P(MergeIntoAPhonesCard, RewritesOnlyTheValueTheRecordChanged) {
  const MergeCase& c = GetParam();
  const StoredCard read = StoredCardOf(c.card, records::kFriend, "04-05-2025");
  ASSERT_TRUE(read.record);
  records::AddressRecord changed = *read.record;
  c.edit(changed);
  const std::optional<HeldProperties> held = c.heldKnown ? std::optional(read.held) : std::nullopt;
  const MergedCard merged =
      MergeRecordIntoCard(c.card, read.record, changed, VcardOf(changed, 7, "u", VcardVersion::k3), held);

  std::string expected(c.card);
  for (const auto& [from, to] : c.rewrites) {
    if (from.empty()) {
      expected.insert(expected.size() - 11, to);  // before END:VCARD
    } else {
      ASSERT_NE(expected.find(from), std::string::npos) << from;
      expected.replace(expected.find(from), from.size(), to);
    }
  }
  expected.insert(expected.size() - 11, "X-MAPLECARDS-RECORD:7\r\n");
  EXPECT_EQ(Unfolded(merged.bytes), expected);
  if (!c.readsBack) return;

  const StoredCard back = StoredCardOf(merged.bytes, records::kFriend, "04-05-2025");
  ASSERT_TRUE(back.record);
  const std::array<std::string_view, 11> want = FieldsOf(changed);
  const std::array<std::string_view, 11> got = FieldsOf(*back.record);
  for (std::size_t f = 0; f < 8; ++f) EXPECT_EQ(got[f], want[f]) << kFields[f].name;
  EXPECT_EQ(back.held, merged.held) << "the state learns the TEL and ADR the record holds now";
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeIntoAPhonesCard, ::testing::ValuesIn(kMerges),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(MergeRecordIntoCard, FoldsARewrittenLineAt75Bytes) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nADR;TYPE=HOME:;;1 Elm St;Salem;MA;01970;"
      "The Commonwealth of Massachusetts, United States of America\r\nEND:VCARD\r\n";
  const StoredCard read = StoredCardOf(card, records::kFriend, "04-05-2025");
  records::AddressRecord changed = *read.record;
  changed.city = "MARBLEHEAD";
  const MergedCard merged =
      MergeRecordIntoCard(card, read.record, changed, VcardOf(changed, 1, "u", VcardVersion::k3), read.held);
  for (std::size_t at = 0, end; (end = merged.bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
    EXPECT_LE(end - at, 75u) << merged.bytes.substr(at, end - at);
  }
  EXPECT_THAT(
      Unfolded(merged.bytes),
      HasSubstr("MARBLEHEAD;MA;01970;The Commonwealth of Massachusetts, United States of America\r\n"));
}

}  // namespace
}  // namespace filetool
