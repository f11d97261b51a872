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

constexpr std::string_view kToday = "12-24-2026";

Card NamedCard(std::string name) {
  Card card;
  card.line = 7;
  card.name = std::move(name);
  card.relation = "friend";
  return card;
}

std::string Trimmed(std::string_view field) {
  return std::string(field.substr(0, field.find_last_not_of(' ') + 1));
}

TEST(StoreCard, StoresTextFieldsAsTheAddCommandDoes) {
  struct {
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
  card.state = "Illinois";
  const StoredCard stored = StoreCard(card, std::nullopt, kToday);
  ASSERT_TRUE(stored.record);
  EXPECT_EQ(stored.record->payee.view(), std::string(35, 'A'));
  EXPECT_EQ(stored.record->comment.view(), std::string(64, 'C') + "D");
  EXPECT_EQ(stored.record->state.view(), "IL");
  EXPECT_THAT(stored.messages,
              ElementsAre("line 7: State: cut to 2 characters", "line 7: Comment: cut to 65 characters"));
}

TEST(StoreCard, ShowsAFewChangesOfAFieldAndCountsTheRest) {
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
    card.telephone = c.telephone;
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
  card.telephone = "+49 89 1234567";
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
    card.telephone = c.telephone;
    card.street = c.street;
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
  card.unstored = {"EMAIL", "1 more TEL", "PHOTO"};
  card.organisation = "Acme";
  card.organisationSource = "ORG";
  StoredCard stored = StoreCard(card, std::nullopt, kToday);
  ASSERT_TRUE(stored.record);
  EXPECT_EQ(stored.record->date.view(), "03-03-1995");
  EXPECT_EQ(stored.unstored,
            "line 7: not stored, the record has no field for it: EMAIL, 1 more TEL, PHOTO, ORG");

  card.organisation = "x";  // the name again
  EXPECT_EQ(StoreCard(card, std::nullopt, kToday).unstored,
            "line 7: not stored, the record has no field for it: EMAIL, 1 more TEL, PHOTO");

  card.date = "1995-03-03";
  stored = StoreCard(card, std::nullopt, kToday);
  EXPECT_EQ(stored.record->date.view(), kToday);
  EXPECT_THAT(stored.messages,
              ElementsAre("line 7: Date: \"1995-03-03\" is not MM-DD-YYYY; the day of the import stored"));
}

TEST(StoreCard, KeepsOnlyDigitsInTheDigitFields) {
  Card card = NamedCard("X");
  card.zip = "K1A-0B1 99999";
  card.telephoneParts = TelephoneParts{"XXX", "5 5 5", "01x47"};
  const StoredCard stored = StoreCard(card, std::nullopt, kToday);
  ASSERT_TRUE(stored.record);
  EXPECT_EQ(stored.record->zip.view(), "10199");
  EXPECT_EQ(stored.record->area.view(), "XXX");
  EXPECT_EQ(stored.record->prenum.view(), "555");
  EXPECT_EQ(stored.record->phone.view(), "0147");
  EXPECT_THAT(
      stored.messages,
      ElementsAre(HasSubstr("Zip: \"K\" dropped, \"A\" dropped, \"-\" dropped, \"B\" dropped; cut to 5"),
                  "line 7: Telephone: \"x\" dropped"));
}

TEST(StoreCard, GivesTheRelationshipTheCardNamesOrTheOneAskedFor) {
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
