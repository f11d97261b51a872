// Tests of the field normalising of imports: what the add command would have stored.
#include "filetool/card_normaliser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "filetool/field_rules.h"

namespace filetool {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Passed as the `date` argument throughout, so results do not depend on the clock. It differs from
// the dates the cards carry, which shows whether a stored date came from the card or from this
// fallback.
constexpr std::string_view kToday = "12-24-2026";

Card NamedCard(std::string name) {
  Card card;
  card.line = 7;
  card.name = std::move(name);
  card.relation = "friend";
  return card;
}

CardTelephone Number(std::string number, CardTypes types = {}, int preference = kNoPreference) {
  CardTelephone telephone;
  telephone.number = std::move(number);
  telephone.types = types;
  telephone.preference = preference;
  return telephone;
}

CardAddress Address(std::string street, std::string city = "", std::string state = "", std::string zip = "") {
  CardAddress address;
  address.street = std::move(street);
  address.city = std::move(city);
  address.state = std::move(state);
  address.zip = std::move(zip);
  return address;
}

// Removes only the padding at the end, so a leading blank left in a stored field still fails the
// comparison. For an all-blank field `find_last_not_of` returns npos, and npos + 1 wraps to 0,
// giving the empty string.
std::string Trimmed(std::string_view field) {
  return std::string(field.substr(0, field.find_last_not_of(' ') + 1));
}

// Each input goes through the name field, so one `Report` call joins all its changes into a single
// message. Upper-casing and the removal of leading blanks are no changes: "  john smith" is stored
// as "JOHN SMITH" without a message.
TEST(StoreCard, StoresTextFieldsAsTheAddCommandDoes) {
  struct {
    // A `std::string` built with an explicit length keeps the embedded NUL. Literals such as
    // "\x93" "dash" are split because a hex escape takes in every hex digit that follows, and the
    // d would become part of it.
    std::string typed;
    std::string stored;
    std::string message;  // empty: no message
  } const kCases[] = {
      {"  john smith", "JOHN SMITH", ""},
      {"A;,.?()!@#$%&*-+=/:Z 09", "A;,.?()!@#$%&*-+=/:Z 09", ""},
      {"José Ñúñez", "JOSE NUNEZ",
       "line 7: Name: \"é\" became \"E\", \"Ñ\" became \"N\", \"ú\" became \"U\", \"ñ\" became \"N\""},
      {"Straße Æble Œuvre", "STRASSE AEBLE OEUVRE", "\"ß\" became \"SS\""},
      {"Łódź Čapek", "LODZ CAPEK", "\"Ł\" became \"L\""},
      {"O'Brien \"Bob\"", "OBRIEN BOB", "\"'\" dropped, \"\\\"\" dropped"},
      {"under_score [x] {y} <z> a\\b|c", "UNDER-SCORE (X) (Y) (Z) A/B/C", "\"_\" became \"-\""},
      {"en\xE2\x80\x93"
       "dash",
       "EN-DASH", "became \"-\""},
      {"tab\there\r\nnext", "TAB HERE NEXT", "U+0009 became a blank, a line break became a blank"},
      {"no\xC2\xA0"
       "break",
       "NO BREAK", "U+00A0 became a blank"},
      {std::string("nul\0here", 8), "NULHERE", "U+0000 dropped"},
      {"bad\xFF"
       "byte",
       "BADBYTE", "byte 0xFF dropped"},
      {"emoji \xF0\x9F\x98\x80!", "EMOJI !", "\"\xF0\x9F\x98\x80\" dropped"},
      {"bidi\xE2\x80\xAE"
       "x",
       "BIDIX", "U+202E dropped"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    const StoredCard stored = StoreCard(NamedCard(c.typed), std::nullopt, kToday);
    ASSERT_TRUE(stored.record);
    EXPECT_EQ(Trimmed(stored.record->payee), c.stored);
    // An empty list also proves that the untouched fields are silent: an empty telephone is stored
    // with area XXX but reports nothing.
    if (c.message.empty()) {
      EXPECT_THAT(stored.messages, IsEmpty());
    } else {
      ASSERT_EQ(stored.messages.size(), 1u);
      EXPECT_THAT(stored.messages[0], HasSubstr(c.message));
    }
  }
}

TEST(StoreCard, CutsEachFieldToItsWidthAndSaysSoOnlyWhenTextIsLost) {
  Card card = NamedCard(std::string(35, 'a') + "   ");
  card.comment = std::string(64, 'c') + "de";
  card.addresses = {Address("", "", "Illinois")};
  const StoredCard stored = StoreCard(card, std::nullopt, kToday);
  ASSERT_TRUE(stored.record);
  EXPECT_EQ(stored.record->payee.view(), std::string(35, 'A'));
  EXPECT_EQ(stored.record->comment.view(), std::string(64, 'C') + "D");
  EXPECT_EQ(stored.record->state.view(), "IL");
  EXPECT_THAT(stored.messages,
              ElementsAre("line 7: State: cut to 2 characters", "line 7: Comment: cut to 65 characters"));
}

TEST(StoreCard, ShowsAFewChangesOfAFieldAndCountsTheRest) {
  // Six different changes: five are listed, up to the "~", and the underscore becoming "-" is the
  // "1 more". The second apostrophe repeats a listed change, so it is neither shown again nor
  // counted.
  const StoredCard stored = StoreCard(NamedCard("a'b\"c^d`e~f_g'h"), std::nullopt, kToday);
  ASSERT_EQ(stored.messages.size(), 1u);
  EXPECT_THAT(stored.messages[0], HasSubstr("\"~\" dropped and 1 more"));
  EXPECT_THAT(stored.messages[0], ::testing::Not(HasSubstr("\"'\" dropped, \"'\"")));  // the same change once
}

TEST(StoreCard, SplitsAWholeTelephoneNumber) {
  struct {
    std::string telephone;
    std::string area, prenum, phone;
    std::string message;
  } const kCases[] = {
      {"(212) 555-0147", "212", "555", "0147", ""},
      {"+1 212 555 0147", "212", "555", "0147", ""},
      {"tel:+1-617-555-0123", "617", "555", "0123", ""},
      {"12125550147", "212", "555", "0147", ""},
      {"555-0100", "XXX", "555", "0100", ""},
      {"", "XXX", "", "", ""},
      {"000-555-0100", "XXX", "555", "0100", "area code \"000\" stored as XXX"},
      {"55-555-0100", "XXX", "555", "0100", "area code \"55\" stored as XXX"},
      {"+44 20 7946 0958", "XXX", "", "", "\"+44 20 7946 0958\" is not a North American number; kept in"},
      {"tel:+49-89-1234567", "XXX", "", "", "\"+49-89-1234567\" is not a North American number; kept in"},
      {"0049 89 1234567", "XXX", "", "", "\"0049 89 1234567\" is not a North American number"},
      {"+1 212 555 01478", "XXX", "", "", "\"+1 212 555 01478\" is not a North American number"},
      {"(503) 555-0111 ext. 4", "503", "555", "0111", "the text after the number dropped"},
      {"tel:+1-503-555-0111;ext=4", "503", "555", "0111", "the text after the number dropped"},
      {"212*555#0147", "212", "555", "0147", "\"*\" dropped, \"#\" dropped"},
      {"555-12", "XXX", "555", "12", ""},
      {"+1-217-55-0134", "217", "55", "0134", ""},
      {"1 2", "XXX", "1", "2", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.telephone);
    Card card = NamedCard("X");
    card.telephones = {Number(c.telephone)};
    const StoredCard stored = StoreCard(card, std::nullopt, kToday);
    ASSERT_TRUE(stored.record);
    EXPECT_EQ(Trimmed(stored.record->area), c.area);
    EXPECT_EQ(Trimmed(stored.record->prenum), c.prenum);
    EXPECT_EQ(Trimmed(stored.record->phone), c.phone);
    if (c.message.empty()) {
      EXPECT_THAT(stored.messages, IsEmpty());
    } else {
      ASSERT_EQ(stored.messages.size(), 1u);
      EXPECT_THAT(stored.messages[0], HasSubstr("line 7: Telephone: " + c.message));
    }
  }
}

TEST(StoreCard, KeepsAnotherCountrysNumberWholeInTheCommentWhereItFits) {
  Card card = NamedCard("X");
  card.telephones = {Number("+49 89 1234567")};
  card.comment = "Munich office";
  StoredCard stored = StoreCard(card, std::nullopt, kToday);
  ASSERT_TRUE(stored.record);
  EXPECT_EQ(Trimmed(stored.record->comment), "MUNICH OFFICE +49 89 1234567");
  EXPECT_EQ(stored.record->area.view(), "XXX");
  EXPECT_EQ(stored.record->prenum.view(), "   ");
  EXPECT_EQ(stored.record->phone.view(), "    ");

  card.comment = std::string(55, 'c');
  stored = StoreCard(card, std::nullopt, kToday);
  EXPECT_EQ(Trimmed(stored.record->comment), std::string(55, 'C'));
  EXPECT_THAT(stored.messages, ElementsAre(HasSubstr("no room for it in the comment, not stored")));
}

// Parts given separately bypass the area code rule of whole numbers: "21" and "000" stay, where a
// whole number with such an area code would get XXX and a message. An empty area still becomes
// XXX, and a given "XXX" is recognised before the digits are picked out, so its letters are not
// reported as dropped.
TEST(StoreCard, KeepsTheTelephoneFieldsGivenApartAsTheyAre) {
  struct {
    TelephoneParts given;
    std::string_view area, prenum, phone;
  } const kCases[] = {
      {{"21", "555", "0134"}, "21 ", "555", "0134"}, {{"000", "", "12"}, "000", "   ", "12  "},
      {{"217", "555", ""}, "217", "555", "    "},    {{"XXX", "", "0134"}, "XXX", "   ", "0134"},
      {{"", "5", ""}, "XXX", "5  ", "    "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.given.area + "|" + c.given.prenum + "|" + c.given.phone);
    Card card = NamedCard("X");
    card.telephoneParts = c.given;
    const StoredCard stored = StoreCard(card, std::nullopt, kToday);
    ASSERT_TRUE(stored.record);
    // Compared with the padding included, to show that short parts are filled with blanks on the
    // right.
    EXPECT_EQ(stored.record->area.view(), c.area);
    EXPECT_EQ(stored.record->prenum.view(), c.prenum);
    EXPECT_EQ(stored.record->phone.view(), c.phone);
    EXPECT_THAT(stored.messages, IsEmpty());
  }
}

TEST(StoreCard, TransliteratesOrTakesTheOrganisationOrSkipsANameTheFieldCannotHold) {
  struct {
    std::string name;
    std::string organisation;
    std::optional<std::string> stored;  // nothing: skipped
    std::string message;
  } const kCases[] = {
      {"Иван Петров", "", "IVAN PETROV", "Name: \"Иван Петров\" transliterated as \"IVAN PETROV\""},
      {"Щукин Юрий", "", "SHCHUKIN IURII", "transliterated"},
      {"Γιώργος Παπαδόπουλος", "", "GIORGOS PAPADOPOULOS", "transliterated"},
      {"Ευάγγελος Μουρούζης", "", "EUAGGELOS MOUROUZIS", "transliterated"},
      {"王小明", "Acme Trading", "ACME TRADING",
       "Name: \"王小明\" has no letter the name field can hold; the organisation \"Acme Trading\" stored in "
       "its place"},
      {"", "Acme Trading", "ACME TRADING", "Name: none given; the organisation"},
      {"山田太郎", "", std::nullopt,
       "skipped: the name \"山田太郎\" has no character the name field can hold"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Card card = NamedCard(c.name);
    card.organisation = c.organisation;
    card.organisationSource = "ORG";
    const StoredCard stored = StoreCard(card, std::nullopt, kToday);
    EXPECT_EQ(stored.record.has_value(), c.stored.has_value());
    if (stored.record && c.stored) {
      EXPECT_EQ(Trimmed(stored.record->payee), *c.stored);
    }
    if (c.message.empty()) {
      EXPECT_THAT(stored.messages, IsEmpty());
    } else {
      ASSERT_EQ(stored.messages.size(), 1u);
      EXPECT_THAT(stored.messages[0], HasSubstr(c.message));
    }
    EXPECT_EQ(stored.unstored, "") << "an organisation that became the name is not reported as lost";
  }
}

// A record with every text field blank reads as deleted: a card never makes one.
TEST(StoreCard, NamesACardThatWouldMakeABlankRecordByItsEmailOrTelephone) {
  struct {
    const char* email;
    const char* telephone;
    const char* street;
    std::optional<std::string> stored;  // nothing: skipped
    std::vector<std::string> messages;
  } const kCases[] = {
      {"ann.lee@example.org",
       "",
       "",
       "ANN.LEE@EXAMPLE.ORG",
       {"line 7: Name: none given; the e-mail address \"ann.lee@example.org\" stored in its place"}},
      {"first_last@example.org",
       "(860) 555-0199",
       "",
       "FIRST-LAST@EXAMPLE.ORG",
       {"line 7: Name: none given; the e-mail address \"first_last@example.org\" stored in its place",
        "line 7: Name: \"_\" became \"-\""}},
      {"",
       "tel:+1 (860) 555-0199",
       "",
       "+1 (860) 555-0199",
       {"line 7: Name: none given; the telephone number \"+1 (860) 555-0199\" stored in its place"}},
      // An address alone shows the record: its name stays blank.
      {"ann@example.org", "", "12 Main St", "", {}},
      {"",
       "",
       "",
       std::nullopt,
       {"line 7: skipped: the card has no name, organisation, e-mail address or telephone number, and "
        "nothing else the record shows"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.email + std::string("|") + c.telephone);
    Card card = NamedCard("");
    card.email = c.email;
    card.telephones = {Number(c.telephone)};
    card.addresses = {Address(c.street)};
    card.unstored = {"EMAIL"};
    const StoredCard stored = StoreCard(card, std::nullopt, kToday);
    EXPECT_EQ(stored.messages, c.messages);
    ASSERT_EQ(stored.record.has_value(), c.stored.has_value());
    if (!stored.record) continue;
    EXPECT_EQ(Trimmed(stored.record->payee), *c.stored);
    EXPECT_FALSE(IsBlankRecord(*stored.record));
    // The address that became the name is no longer reported as lost.
    EXPECT_EQ(stored.unstored.empty(), c.stored->ends_with(".ORG"));
  }
}

TEST(StoreCard, KeepsTheCardsDateAndReportsWhatHasNoField) {
  Card card = NamedCard("X");
  card.date = "03-03-1995";
  // The organisation's source is appended after these entries. `StoreCard` works on a copy of the
  // list, so "ORG" does not pile up when the same card is stored again below.
  card.unstored = {"EMAIL", "1 more TEL", "PHOTO"};
  card.organisation = "Acme";
  card.organisationSource = "ORG";
  StoredCard stored = StoreCard(card, std::nullopt, kToday);
  ASSERT_TRUE(stored.record);
  EXPECT_EQ(stored.record->date.view(), "03-03-1995");
  EXPECT_EQ(stored.unstored,
            "line 7: not stored, the record has no field for it: EMAIL, 1 more TEL, PHOTO, ORG");

  // Compared with the name "X" without regard to case, so the organisation counts as a repetition
  // and is not listed.
  card.organisation = "x";  // the name again
  EXPECT_EQ(StoreCard(card, std::nullopt, kToday).unstored,
            "line 7: not stored, the record has no field for it: EMAIL, 1 more TEL, PHOTO");

  // A real day in the wrong layout is not converted: the record takes the `date` argument and the
  // message quotes what the card had.
  card.date = "1995-03-03";
  stored = StoreCard(card, std::nullopt, kToday);
  EXPECT_EQ(stored.record->date.view(), kToday);
  EXPECT_THAT(stored.messages,
              ElementsAre("line 7: Date: \"1995-03-03\" is not MM-DD-YYYY; the day of the import stored"));
}

TEST(StoreCard, KeepsOnlyDigitsInTheTelephoneFields) {
  Card card = NamedCard("X");
  card.telephoneParts = TelephoneParts{"XXX", "5 5 5", "01x47"};
  const StoredCard stored = StoreCard(card, std::nullopt, kToday);
  ASSERT_TRUE(stored.record);
  EXPECT_EQ(stored.record->area.view(), "XXX");
  EXPECT_EQ(stored.record->prenum.view(), "555");
  EXPECT_EQ(stored.record->phone.view(), "0147");
  EXPECT_THAT(stored.messages, ElementsAre("line 7: Telephone: \"x\" dropped"));
}

// A postal code is a ZIP code or goes whole to the comment: H2X 1K4 is never ZIP 214.
TEST(StoreCard, StoresAZipCodeAndPutsAnyOtherPostalCodeInTheComment) {
  struct {
    std::string code;
    std::string comment;  // before
    std::string_view zip;
    std::string storedComment;
    std::string message;  // empty: none
  } const kCases[] = {
      {"62701", "", "62701", "", ""},
      {" 021", "", "021  ", "", ""},  // fewer digits, as the ZIP field keeps them
      {"10001-2345", "", "10001", "", "line 7: Zip: the ZIP+4 code \"10001-2345\" stored as \"10001\""},
      {"100012345", "", "10001", "", "stored as \"10001\""},
      {"H2X 1K4", "call first", "     ", "CALL FIRST H2X 1K4",
       "line 7: Zip: \"H2X 1K4\" is not a ZIP code; kept in the comment"},
      {"SW1A 1AA", "", "     ", "SW1A 1AA", "is not a ZIP code; kept in the comment"},
      {"110001", "", "     ", "110001", "\"110001\" is not a ZIP code"},
      {"K1A-0B1 99999", "", "     ", "K1A-0B1 99999", "is not a ZIP code"},
      {"1234-5678", "", "     ", "1234-5678", "is not a ZIP code"},
      // Taken again, the card finds the code in the comment already.
      {"H2X 1K4", "CALL FIRST H2X 1K4", "     ", "CALL FIRST H2X 1K4", "kept in the comment"},
      {"H2X 1K4", std::string(60, 'c'), "     ", std::string(60, 'C'),
       "\"H2X 1K4\" is not a ZIP code; no room for it in the comment, not stored"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code + " | " + c.comment);
    Card card = NamedCard("X");
    card.comment = c.comment;
    card.addresses = {Address("1 Rue Sherbrooke", "Montreal", "QC", c.code)};
    const StoredCard stored = StoreCard(card, std::nullopt, kToday);
    ASSERT_TRUE(stored.record);
    EXPECT_EQ(stored.record->zip.view(), c.zip);
    EXPECT_EQ(Trimmed(stored.record->comment), c.storedComment);
    if (c.message.empty()) {
      EXPECT_THAT(stored.messages, IsEmpty());
    } else {
      ASSERT_EQ(stored.messages.size(), 1u);
      EXPECT_THAT(stored.messages[0], HasSubstr(c.message));
    }
  }
}

// Of several numbers the record takes the first it can hold exactly, in the order preferred,
// fitting the relationship, mobile, any; another country's only when there is no other.
TEST(StoreCard, ChoosesTheNumberTheRecordCanHoldExactly) {
  const CardTypes home{true, false, false, false};
  const CardTypes work{false, true, false, false};
  const CardTypes cell{false, false, true, false};
  const CardTypes fax{false, true, false, true};
  struct {
    const char* name;
    std::vector<CardTelephone> numbers;
    std::string_view relation;
    std::string_view phone;  // the line number stored
    std::size_t held;        // the ordinal of the TEL taken
    std::string comment;     // stored
  } const kCases[] = {
      {"a foreign number first",
       {Number("+44 20 7946 0018"), Number("(617) 555-0100")},
       records::kFriend,
       "0100",
       2,
       ""},
      {"only foreign ones",
       {Number("+44 20 7946 0018"), Number("+49 89 1234567")},
       records::kFriend,
       "    ",
       0,
       "+44 20 7946 0018"},
      {"the preferred one",
       {Number("555-0101", home), Number("555-0102", cell, 1)},
       records::kFriend,
       "0102",
       2,
       ""},
      {"home for a friend",
       {Number("555-0101", work), Number("555-0102", cell), Number("555-0103", home)},
       records::kFriend,
       "0103",
       3,
       ""},
      {"work for a business card",
       {Number("555-0101", home), Number("555-0102", cell), Number("555-0103", work)},
       records::kBusiness,
       "0103",
       3,
       ""},
      {"mobile before any", {Number("555-0101"), Number("555-0102", cell)}, records::kFriend, "0102", 2, ""},
      {"a fax only without another",
       {Number("555-0101", fax, 1), Number("555-0102")},
       records::kBusiness,
       "0102",
       2,
       ""},
      {"exactly before with a change",
       {Number("555-0101 ext. 4", home), Number("555-0102")},
       records::kFriend,
       "0102",
       2,
       ""},
      {"with a change before a foreign one",
       {Number("+44 20 7946 0018"), Number("555-0101 ext. 4")},
       records::kFriend,
       "0101",
       2,
       ""},
      {"a blank one passed over", {Number(" "), Number("555-0102")}, records::kFriend, "0102", 2, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Card card = NamedCard("X");
    card.relation = "";
    card.telephones = c.numbers;
    for (std::size_t i = 0; i < card.telephones.size(); ++i) card.telephones[i].ordinal = i + 1;
    const StoredCard stored = StoreCard(card, c.relation, kToday);
    ASSERT_TRUE(stored.record);
    EXPECT_EQ(stored.record->phone.view(), c.phone);
    EXPECT_EQ(stored.held.telephone, c.held);
    EXPECT_EQ(Trimmed(stored.record->comment), c.comment);
    EXPECT_FALSE(stored.relationNamed);
  }
}

TEST(StoreCard, ChoosesTheAddressByPreferenceThenTypeAndNamesItsCountry) {
  Card card = NamedCard("X");
  card.relation = "";
  card.addresses = {Address(""), Address("1 Home Rd", "Salem"), Address("2 Work St", "Lynn"),
                    Address("3 Pref Ave", "Peabody")};
  for (std::size_t i = 0; i < card.addresses.size(); ++i) card.addresses[i].ordinal = i + 1;
  card.addresses[0].country = "France";  // a blank address: passed over
  card.addresses[1].types.home = true;
  card.addresses[2].types.work = true;
  card.addresses[2].country = "United States";
  StoredCard stored = StoreCard(card, records::kBusiness, kToday);
  EXPECT_EQ(Trimmed(stored.record->city), "LYNN");
  EXPECT_EQ(stored.held.address, 3u);
  EXPECT_EQ(stored.unstored, "line 7: not stored, the record has no field for it: country \"United States\"");
  EXPECT_EQ(Trimmed(StoreCard(card, records::kFriend, kToday).record->city), "SALEM");
  card.addresses[3].preference = 1;
  stored = StoreCard(card, records::kBusiness, kToday);
  EXPECT_EQ(Trimmed(stored.record->city), "PEABODY");
  EXPECT_EQ(stored.held.address, 4u);
  EXPECT_EQ(stored.unstored, "");
}

TEST(StoreCard, GivesTheRelationshipTheCardNamesOrTheOneGiven) {
  struct {
    std::string named;
    std::optional<std::string_view> asked;
    std::optional<std::string_view> stored;  // nothing: skipped
  } const kCases[] = {
      {"friend", std::nullopt, records::kFriend},
      {"BUSINESS", records::kFriend, records::kBusiness},
      {"Family, Friend", std::nullopt, records::kFriend},
      {"", records::kBusiness, records::kBusiness},
      {"", std::nullopt, std::nullopt},
      {"Family", std::nullopt, std::nullopt},
      {"Friends", records::kBusiness, records::kFriend},
      {"Holiday Card;Business", std::nullopt, records::kBusiness},   // Outlook
      {"* myContacts ::: Friends", std::nullopt, records::kFriend},  // Google Contacts
      {"Friendship", std::nullopt, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.named);
    Card card = NamedCard("X");
    card.relation = c.named;
    const StoredCard stored = StoreCard(card, c.asked, kToday);
    if (!c.stored) {
      EXPECT_FALSE(stored.record);
      EXPECT_THAT(stored.messages.back(), HasSubstr("line 7: skipped: the card names no relationship"));
      continue;
    }
    ASSERT_TRUE(stored.record);
    EXPECT_EQ(stored.record->relation.view(), *c.stored);
    EXPECT_EQ(stored.record->date.view(), kToday);
  }
}

TEST(StoreCard, PassesOnTheReadersNotes) {
  Card card = NamedCard("X");
  card.notes = {"line 9: NOTE: a base64 value was not read"};
  EXPECT_THAT(StoreCard(card, std::nullopt, kToday).messages,
              ElementsAre("line 9: NOTE: a base64 value was not read"));
}

}  // namespace
}  // namespace filetool
