// Tests of the search rule: the search text of what was typed, and the test of one record.
#include "records/search_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace records {
namespace {

TEST(MatchesTest, FindsTheTextAtEveryPlaceOfTheFieldAndNowhereElse) {
  struct Case {
    const char* payee;
    std::string text;
    bool found;
  } cases[] = {
      {"SMITH", "SMITH", true},
      {"XSMITH", "SMITH", true},
      {"1234567SMITH", "SMITH", true},  // across the first eight places
      {"12345678SMITH", "SMITH", true},
      {"1234567890123456789012345678SMITH", "SMITH", true},
      {"123456789012345678901234567890SMITH", "SMITH", true},  // the last place
      {"123456789012345678901234567890SMIT", "SMITH", false},  // cut by the field's end
      {"MISSISSIPPI", "SSIP", true},                           // the first byte found before the text's place
      {"AAAAAAAAAB", "AB", true},
      {"BABABABABA", "AA", false},
      {"SMITH", "", true},
      {"SMITH", "SMITH" + std::string(30, ' '), true},
      {"SMITH", "SMITH" + std::string(31, ' '), false},  // longer than the field
      {"SMITH", "H ", true},                             // the blanks that fill the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.payee) + " / '" + c.text + "'");
    AddressRecord record;
    record.payee = c.payee;
    // The name is the field just before the street: text running on into it is no match.
    record.address = "SMITH";
    EXPECT_EQ(Matches(RecordTest{kPayee, c.text}, EncodeRecord(record)), c.found);
  }
  AddressRecord record;
  record.relation = kFriend;
  EXPECT_TRUE(Matches(RecordTest{kRelation, std::string(kFriend), true}, EncodeRecord(record)));
  EXPECT_FALSE(Matches(RecordTest{kRelation, "FRIEND", true}, EncodeRecord(record)));
}

TEST(SearchTestTest, TextFieldsTakeTheStoredFormOfTheTextDigitFieldsTheTextAsTyped) {
  struct Case {
    SearchField field;
    std::string typed;
    FieldLayout layout;
    std::string text;
    bool wholeField;
  } cases[] = {
      {SearchField::kNameField, "  smith ", kPayee, "SMITH ", false},
      {SearchField::kStreetField, "12 elm st", kAddress, "12 ELM ST", false},
      {SearchField::kCityField, "   ", kCity, "", false},
      {SearchField::kStateField, "ct", kState, "CT", false},
      {SearchField::kNameField, "\x82t\xe9", kPayee, "\x82T\xe9", false},  // only a to z change
      {SearchField::kZipField, " 06", kZip, " 06", false},
      {SearchField::kAreaField, "86", kArea, "86", false},
      {SearchField::kFriendRelation, "", kRelation, std::string(kFriend), true},
      {SearchField::kBusinessRelation, "", kRelation, std::string(kBusiness), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const RecordTest test = SearchTest(c.field, c.typed);
    EXPECT_EQ(test.field.offset, c.layout.offset);
    EXPECT_EQ(test.text, c.text);
    EXPECT_EQ(test.wholeField, c.wholeField);
  }
}

}  // namespace
}  // namespace records
