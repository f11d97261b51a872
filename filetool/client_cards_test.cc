// Cards as phones and mail clients write them (testdata/clients): what an import stores of each
// and reports, and what a sync then keeps on the phone's card when the record is edited.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "filetool/card_merge.h"
#include "filetool/field_rules.h"
#include "filetool/import_command.h"
#include "filetool/plain_text.h"
#include "filetool/sync_command.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr std::string_view kToday = "12-24-2026";

struct ClientCard {
  const char* fixture;  // in testdata/clients
  // The record: its fields but the date, padding trimmed, "|" between; null for a card that is
  // not taken.
  const char* record;
  // What the import says of the card, each said in full or in part.
  std::vector<std::string> said;
  // The card's TEL and ADR lines (unfolded) after the record's line number became 0999 and its
  // city `city` in the program and a sync took that to the card; null for a CSV file's card.
  const char* city = nullptr;
  const char* tel = nullptr;
  const char* adr = nullptr;
};

const ClientCard kCards[] = {
    // An Android phone: the first number is foreign, as are its home one and the country.
    {"android_2_1.vcf",
     "FRANCOIS DUPRE|12 RUE DE LA PAIX|PARIS||75002|617|555|0100|FRIEND|",
     {"line 1: not stored, the record has no field for it: 2 more TEL, EMAIL, country \"France\"",
      "1 card named no relationship: stored as friend; --relation chooses"},
     "LYON",
     "TEL;WORK;VOICE:+1-617-555-0999",
     "ADR;HOME;CHARSET=UTF-8:;;12 rue de la Paix;LYON;;75002;France"},
    // A Canadian postal code, never ZIP 214; a fax number only without another.
    {"android_2_1.vcf",
     "MARIE TREMBLAY|1 RUE SHERBROOKE O|MONTREAL|QC||514|555|0147|BUSINESS|H2X 1K4",
     {"line 12: Zip: \"H2X 1K4\" is not a ZIP code; kept in the comment", "1 more TEL, country \"Canada\""},
     "LAVAL",
     "TEL;CELL:+1-514-555-0999",
     "ADR;WORK;CHARSET=UTF-8:;;1 Rue Sherbrooke O;LAVAL;QC;H2X 1K4;Canada"},
    // An iPhone: the preferred mobile number keeps its types; the ZIP+4 stays on the card.
    {"iphone_3_0.vcf",
     "WEI CHEN|1 MARKET ST, SUITE 200|SAN FRANCISCO|CA|94105|415|555|0123|FRIEND|",
     {"line 1: Zip: the ZIP+4 code \"94105-1420\" stored as \"94105\"",
      "line 1: not stored, the record has no field for it: 2 more TEL, EMAIL, country \"United States\""},
     "OAKLAND",
     "TEL;type=CELL;type=VOICE;type=pref:+1-415-555-0999",
     "item2.ADR;type=WORK;type=pref:;Suite 200;1 Market St;OAKLAND;CA;94105-1420;United States"},
    {"iphone_3_0.vcf",
     nullptr,
     {"line 15: skipped: the name \"王小明\" has no character the name field can hold, and the card names no "
      "organisation",
      "imported 1 card as record 1; 1 skipped"}},
    // Evolution: its slot parameter and the extended address stay; the street was cut to 25.
    {"evolution_3_0.vcf",
     "GRACE HOPPER|1000 NAVY PENTAGON, BUILD|WASHINGTON|DC|20350|202|555|0142|BUSINESS|COMPILER PIONEER",
     {"line 1: Street: cut to 25 characters", "LABEL, EMAIL, country \"USA\""},
     "ARLINGTON",
     "TEL;TYPE=WORK,VOICE;X-EVOLUTION-UI-SLOT=1:+1-202-555-0999",
     "ADR;TYPE=WORK:;Building 4;1000 Navy Pentagon;ARLINGTON;DC;20350;USA"},
    // Thunderbird's vCard: a British postcode; the number stays text.
    {"thunderbird_4_0.vcf",
     "ADA LOVELACE|12 ST JAMESS SQUARE|LONDON|||617|555|0111|FRIEND|ANALYST SW1Y 4JH",
     {"line 1: Zip: \"SW1Y 4JH\" is not a ZIP code; kept in the comment", "country \"United Kingdom\""},
     "BRIGHTON",
     "TEL;TYPE=cell;VALUE=TEXT:+1-617-555-0999",
     "ADR;TYPE=home:;;12 St James's Square;BRIGHTON;;SW1Y 4JH;United Kingdom"},
    // Outlook: the business address and number of a business card.
    {"outlook.csv",
     "CARLOS MENDES|500 BOYLSTON ST|BOSTON|MA|02116|617|555|0190|BUSINESS|IMPORTER",
     {"line 2: not stored, the record has no field for it: country \"United States\", \"Mobile Phone\", "
      "\"Company\""}},
    {"outlook.csv",
     "INES ORTEGA|CALLE MAYOR 5|MADRID||28013|XXX|||FRIEND|+34 91 123 4567",
     {"line 3: Telephone: \"+34 91 123 4567\" is not a North American number; kept in the comment",
      "line 3: not stored, the record has no field for it: country \"Spain\"",
      "1 card named no relationship: stored as friend"}},
    // Thunderbird's CSV names no relationship at all.
    {"thunderbird.csv",
     "KIM PARK|88 PINE ST|SEATTLE|WA|98101|206|555|0175|FRIEND|",
     {"line 2: not stored, the record has no field for it: country \"USA\", \"Home Phone\"",
      "2 cards named no relationship: stored as friend; --relation chooses"}},
    {"thunderbird.csv",
     "LOUIS ROY|1000 DE LA GAUCHETIERE|MONTREAL|QC||514|555|0123|FRIEND|H3B 2Y5",
     {"line 3: Zip: \"H3B 2Y5\" is not a ZIP code; kept in the comment"}},
    // Google Contacts: the home number of a friend, though the mobile one is starred.
    {"google_contacts.csv",
     "PRIYA NATARAJAN|1 N STATE ST|CHICAGO|IL|60602|312|555|0161|FRIEND|",
     {"line 2: not stored, the record has no field for it: country \"US\", \"Phone 1 - Value\""}},
};

std::string Fixture(const std::string& name) { return testing::Fixture("clients/" + name); }

// The record as a row of kCards gives it.
std::string Row(const records::AddressRecord& record) {
  std::string row;
  const std::array<std::string_view, 11> fields = FieldsOf(record);
  for (std::size_t f = 0; f + 1 < fields.size(); ++f)
    row += (f == 0 ? "" : "|") + std::string(TrimPadding(fields[f]));
  return row;
}

std::vector<std::string> Rows(const std::string& path) {
  std::vector<std::string> rows;
  for (const records::AddressRecord& record : testing::Decoded(ReadBytes(path))) rows.push_back(Row(record));
  return rows;
}

TEST(ClientCards, ImportStoresWhatTheRecordHoldsAndSaysWhatItDoesNot) {
  std::map<std::string, std::vector<const ClientCard*>> byFixture;
  for (const ClientCard& card : kCards) byFixture[card.fixture].push_back(&card);
  for (const auto& [fixture, cards] : byFixture) {
    SCOPED_TRACE(fixture);
    testing::TestDirectory directory;
    std::istringstream in(Fixture(fixture));
    std::ostringstream err;
    const CardFormat format = fixture.ends_with(".csv") ? CardFormat::kCsv : CardFormat::kVcard;
    EXPECT_TRUE(
        ImportCards({format, std::nullopt, directory.File("address.dat"), std::string(kToday)}, in, err));
    std::vector<std::string> expected;
    for (const ClientCard* card : cards) {
      if (card->record != nullptr) expected.emplace_back(card->record);
      for (const std::string& said : card->said) EXPECT_THAT(err.str(), HasSubstr(said));
    }
    EXPECT_EQ(Rows(directory.File("address.dat")), expected) << err.str();
  }
}

// The content lines of a card file, unfolded.
std::set<std::string> Lines(const std::string& card) {
  std::set<std::string> lines;
  for (const ContentLine& line : SplitCard(card).lines) {
    std::string text(line.raw);
    for (std::size_t at; (at = text.find("\r\n ")) != std::string::npos;) text.erase(at, 3);
    lines.insert(text.substr(0, text.size() - 2));
  }
  return lines;
}

// The phones' cards through a vdir: stored as the import stores them, then edited in the program;
// each card's edited number and address keep their types, and every other line stays.
TEST(ClientCards, SyncKeepsOnThePhonesCardWhatTheRecordHasNoFieldFor) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string dir = directory.File("cards");
  fs::create_directories(dir);
  std::vector<const ClientCard*> synced;
  std::map<std::string, std::string> before;  // by file name
  for (const ClientCard& card : kCards) {
    if (std::string_view(card.fixture).ends_with(".csv")) continue;
    const std::string text = Fixture(card.fixture);
    const std::size_t index = static_cast<std::size_t>(std::count_if(
        synced.begin(), synced.end(), [&](const ClientCard* c) { return c->fixture == card.fixture; }));
    std::size_t at = 0;
    for (std::size_t i = 0; i < index; ++i) at = text.find("END:VCARD\r\n", at) + 11;
    const std::string name = std::to_string(10 + synced.size()) + ".vcf";  // in the table's order
    before[name] = text.substr(at, text.find("END:VCARD\r\n", at) + 11 - at);
    WriteBytes(dir + "/" + name, before[name]);
    synced.push_back(&card);
  }
  const auto sync = [&] {
    std::ostringstream err;
    EXPECT_TRUE(SyncWithFolder({dir, path, Prefer::kNeither, std::string(kToday)}, err));
    return err.str();
  };
  EXPECT_THAT(sync(), HasSubstr("13.vcf\": not taken: line 1: skipped: the name \"王小明\""));
  // The records come in the order of the cards' UIDs; each as the import stores it.
  std::vector<records::AddressRecord> records = testing::Decoded(ReadBytes(path));
  std::map<std::string, std::size_t> numberOf;  // by row
  for (std::size_t n = 0; n < records.size(); ++n) numberOf[Row(records[n])] = n + 1;
  for (const ClientCard* card : synced) {
    if (card->record == nullptr) continue;
    ASSERT_TRUE(numberOf.contains(card->record)) << card->record;
    records::AddressRecord& record = records[numberOf[card->record] - 1];
    record.phone = "0999";
    record.city = card->city;
  }
  ASSERT_EQ(numberOf.size(), 5u);
  WriteBytes(path, testing::Encoded(records));
  EXPECT_THAT(sync(), HasSubstr(": 5 card files written; 1 card not taken, as reported before\n"));
  for (std::size_t i = 0; i < synced.size(); ++i) {
    const ClientCard& card = *synced[i];
    if (card.record == nullptr) continue;
    SCOPED_TRACE(card.record);
    const std::string name = std::to_string(10 + i) + ".vcf";
    const std::set<std::string> was = Lines(before[name]);
    const std::set<std::string> now = Lines(ReadBytes(dir + "/" + name));
    std::set<std::string> added;
    std::set<std::string> lost;
    std::set_difference(now.begin(), now.end(), was.begin(), was.end(), std::inserter(added, added.end()));
    std::set_difference(was.begin(), was.end(), now.begin(), now.end(), std::inserter(lost, lost.end()));
    EXPECT_EQ(added, (std::set<std::string>{card.tel, card.adr,
                                            "X-MAPLECARDS-RECORD:" + std::to_string(numberOf[card.record])}));
    ASSERT_EQ(lost.size(), 2u) << "the TEL and the ADR the record holds, rewritten";
    for (const std::string& line : lost) {
      const std::string head = line.substr(0, line.find(':'));
      EXPECT_TRUE(head.find("TEL") != std::string::npos || head.find("ADR") != std::string::npos) << line;
    }
  }
  EXPECT_THAT(sync(), HasSubstr(": nothing to sync; 1 card not taken, as reported before\n"));
}

}  // namespace
}  // namespace filetool
