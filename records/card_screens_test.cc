// Tests of the card pictures, the record shown on a card, the prompt box and the two questions.
#include "records/card_screens.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/attribute.h"
#include "platform/scripted_devices.h"

namespace records {
namespace {

using platform::MakeAttribute;
using platform::testing::Key;
using platform::testing::ScriptedDevices;
using platform::testing::ScriptExhausted;

// Calls the drawing and asking functions on a console backed by scripted devices, then reads
// characters and attributes back from the screen cells. Answers are queued as keys before a
// question is asked. To look at a question that is still open, a test queues no key and catches
// ScriptExhausted, which leaves the screen as it stood during the wait. A test with a table runs
// its cases on one screen, so each case draws over what the case before it left.
const std::string kShade78(78, static_cast<char>(177));
// Fills columns 3 to 78, so a double rule stops one shade cell short of the panel's edges at
// columns 2 and 79.
const std::string kDouble76(76, static_cast<char>(205));

class CardScreensTest : public ::testing::Test {
 protected:
  // The prompt box test draws no card first and expects this black on cyan in the shade around its
  // caption.
  CardScreensTest() { console.SetColour(0, 3); }

  // Every cell of a row span has this attribute.
  void ExpectAttr(int row, int column, int length, std::uint8_t attr) {
    // EXPECT lets the loop run on after a mismatch, so each wrong cell is reported with its own
    // row and column.
    for (int i = 0; i < length; ++i) EXPECT_EQ(dev.Attr(row, column + i), attr) << row << "," << column + i;
  }

  // Members are built in the order of declaration, so dev must stand before the console that takes
  // its devices.
  ScriptedDevices dev;
  console::Console console{dev.devices()};
};

TEST_F(CardScreensTest, EachModeDrawsItsTitleRelationshipLineAndDateLine) {
  const std::string shade(1, static_cast<char>(177));
  // The widths must add up to the spans read below: row 16 is 17 caption cells and 19 for the
  // choices, 36 in all; row 19 is 22 caption cells and then 10 + 27 or 23 + 14, 59 in all.
  const struct {
    const char* mode;
    std::string title;
    std::string row16;  // columns 20 to 55
    std::string row19;  // columns 10 to 68
  } kCases[] = {
      {"add", "   ADD NEW ADDRESS   ", "RELATIONSHIP >>  FRIEND ... BUSINESS",
       "Last Entry/Edit Date: 03-03-1995" + std::string(27, static_cast<char>(177))},
      {"search", "   SEARCH ADDRESS   ", "RELATIONSHIP >>  " + std::string(19, static_cast<char>(177)),
       "Last Entry/Edit Date: " + std::string(23, static_cast<char>(177)) + "RECORD NUMBER:"},
      {"edit", "   RECORD EDITOR    ", "RELATIONSHIP >>  FRIEND ... BUSINESS",
       "Last Entry/Edit Date: " + std::string(23, static_cast<char>(177)) + "RECORD NUMBER:"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    DrawCard(console, c.mode);
    // The length comes from the case because the add title is 21 cells wide and the other two are
    // 20.
    EXPECT_EQ(dev.Row(8, 30, static_cast<int>(c.title.size())), c.title);
    ExpectAttr(8, 30, static_cast<int>(c.title.size()), MakeAttribute(12, 1));
    EXPECT_EQ(dev.Row(16, 20, 36), c.row16);
    ExpectAttr(16, 20, 17, MakeAttribute(0, 2));
    EXPECT_EQ(dev.Row(19, 10, 59), c.row19);
    ExpectAttr(19, 10, 22, MakeAttribute(0, 2));
  }
  // The add card's date and the colour it leaves; the choices in yellow on green.
  DrawCard(console, "add");
  // The date follows the 22 caption cells that start at column 10, so it fills columns 32 to 41.
  ExpectAttr(19, 32, 10, MakeAttribute(11, 2));
  ExpectAttr(16, 37, 19, MakeAttribute(14, 2));
  // The same red on green is expected for the answer that AskRelation prints on an add card.
  EXPECT_EQ(console.Attribute(), MakeAttribute(4, 2));
}

TEST_F(CardScreensTest, ThePanelAndCaptionsSitAtTheirPlaces) {
  DrawCard(console, "search");
  for (int row = 9; row <= 20; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(dev.Char(row, 1), ' ');
    EXPECT_EQ(dev.Char(row, 80), ' ');
  }
  EXPECT_EQ(dev.Row(9, 2, 78), kShade78);
  // Foreground and background are both green, so these shade characters look like solid green;
  // only the character check can tell them from blanks.
  ExpectAttr(9, 2, 78, MakeAttribute(2, 2));
  EXPECT_EQ(dev.Row(20, 2, 78), kShade78);
  // The pieces make up the full 80 columns: 1 + 1 + 5 + 37 + 2 + 26 + 7 + 1. The telephone caption
  // therefore starts at column 47, and the blanks in its brackets at column 58, where the area
  // code goes.
  EXPECT_EQ(dev.Row(10, 1, 80), " " + kShade78.substr(0, 1) + "NAME:" + std::string(37, ' ') +
                                    kShade78.substr(0, 2) + "Telephone (   )    -      " +
                                    kShade78.substr(0, 7) + " ");
  ExpectAttr(10, 3, 42, MakeAttribute(15, 1));
  ExpectAttr(10, 47, 26, MakeAttribute(15, 1));
  EXPECT_EQ(dev.Row(12, 3, 76), "STREET:" + std::string(27, ' ') + kShade78.substr(0, 1) +
                                    "CITY:                 ST:     ZIP:       ");
  EXPECT_EQ(dev.Row(14, 3, 76), "COMMENT:" + std::string(68, ' '));
  EXPECT_EQ(dev.Row(15, 3, 76), kDouble76);
  ExpectAttr(15, 3, 76, MakeAttribute(12, 2));
  EXPECT_EQ(dev.Row(17, 3, 76), kDouble76);
}

TEST_F(CardScreensTest, ShowCardShowsEveryFieldAndTheRecordNumber) {
  AddressRecord record;
  record.payee = "SMITH, JOHN";
  record.area = "212";
  record.prenum = "555";
  record.phone = "1234";
  record.address = "12 MAIN ST";
  record.city = "NEW YORK";
  record.state = "NY";
  record.zip = "10001";
  record.comment = "OLD FRIEND";
  record.relation = kBusiness;
  record.date = "02-28-1995";
  // ShowCard draws the search card itself, so no DrawCard call comes first.
  ShowCard(console, record, 12);

  EXPECT_EQ(dev.Row(8, 30, 20), "   SEARCH ADDRESS   ");
  // These are the places FieldPlaceOf gives the editors for the same fields. The two must agree,
  // or a retyped value would not land on the one shown.
  const struct {
    int row, column;
    std::string text;
  } kFields[] = {{10, 9, record.payee.str()},
                 {10, 58, "212"},
                 {10, 63, "555"},
                 {10, 67, "1234"},
                 {12, 11, record.address.str()},
                 {12, 44, record.city.str()},
                 {12, 64, "NY"},
                 {12, 73, "10001"},
                 {14, 12, record.comment.str()}};
  for (const auto& f : kFields) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(dev.Row(f.row, f.column, static_cast<int>(f.text.size())), f.text);
    ExpectAttr(f.row, f.column, static_cast<int>(f.text.size()), MakeAttribute(14, 1));
  }
  EXPECT_EQ(dev.Row(10, 47, 26), "Telephone (212) 555-1234  ");
  // The stored relation starts at column 35, right behind the 15 characters of the caption, and
  // not at column 37 where the choices begin.
  EXPECT_EQ(dev.Row(16, 20, 23), "RELATIONSHIP >>BUSINESS");
  ExpectAttr(16, 35, 8, MakeAttribute(12, 2));
  EXPECT_EQ(dev.Row(19, 32, 10), "02-28-1995");
  ExpectAttr(19, 32, 10, MakeAttribute(1, 2));
  // The number is printed with a blank on each side, so 12 takes columns 70 to 73 and the shade
  // goes on at column 74.
  EXPECT_EQ(dev.Row(19, 55, 20), "RECORD NUMBER:" + kShade78.substr(0, 1) + " 12 " + kShade78.substr(0, 1));
  ExpectAttr(19, 70, 4, MakeAttribute(11, 2));
}

TEST_F(CardScreensTest, BytesOfAnyValueInARecordLandInTheCellsAsTheyAre) {
  AddressRecord record;
  std::string payee;
  // Bell, backspace, line feed, carriage return and escape are among these values. If one were
  // acted on instead of stored in a cell, the row would no longer match.
  for (int b : {0, 7, 8, 10, 13, 27, 127, 155, 255}) payee += static_cast<char>(b);
  record.payee = payee;
  ShowCard(console, record, 1);
  EXPECT_EQ(dev.Row(10, 9, 9), payee);
  // The name field is 35 cells wide and nine are used, so columns 18 to 43 must be blank.
  EXPECT_EQ(dev.Row(10, 18, 26), std::string(26, ' '));
}

TEST_F(CardScreensTest, ANewCardWipesEveryValueOfThePreviousOne) {
  // A record is 174 bytes, so every field is full of sevens, and the number 7777 adds more. The
  // add card has no 7 of its own, its date being 03-03-1995, so a 7 found later is left over from
  // the old card.
  const AddressRecord record = DecodeRecord(std::string(174, '7'));
  ShowCard(console, record, 7777);
  DrawCard(console, "add");
  for (int row = 8; row <= 20; ++row) {
    SCOPED_TRACE(row);
    const std::string text = dev.Row(row);
    EXPECT_EQ(text.find('7'), std::string::npos) << text;
  }
}

TEST_F(CardScreensTest, TheRecordPromptBoxKeepsTheBaseColours) {
  DrawRecordPrompt(console);
  // The step of two visits the rows above and below the caption row, which is checked on its own.
  for (int row = 11; row <= 13; row += 2) {
    EXPECT_EQ(dev.Row(row, 27, 25), std::string(25, static_cast<char>(177)));
    ExpectAttr(row, 27, 25, MakeAttribute(0, 3));
  }
  // The caption starts at column 29 and its blanks run on to column 48, which covers the four
  // cells of "rec#" from column 39.
  EXPECT_EQ(dev.Row(12, 27, 25), kShade78.substr(0, 2) + "RECORD #:           " + kShade78.substr(0, 3));
  ExpectAttr(12, 29, 20, MakeAttribute(15, 4));
  ExpectAttr(12, 27, 2, MakeAttribute(0, 3));
}

TEST_F(CardScreensTest, AskRelationMakesTheInitialsBlinkAndWaitsForFOrB) {
  DrawCard(console, "edit");
  AddressRecord record;
  EXPECT_THROW(AskRelation(console, record, true), ScriptExhausted);
  ExpectAttr(16, 20, 17, MakeAttribute(26, 2));
  ExpectAttr(16, 38, 10, MakeAttribute(14, 2));
  // The initials F and B stand at columns 37 and 48, eleven apart; 20 is red, 4, plus 16 for
  // blinking.
  EXPECT_EQ(dev.Attr(16, 37), MakeAttribute(20, 2));
  EXPECT_EQ(dev.Attr(16, 48), MakeAttribute(20, 2));
  EXPECT_EQ(dev.Row(22, 35, 7), "F or B?");
  ExpectAttr(22, 35, 7, MakeAttribute(11, 0));
  EXPECT_FALSE(dev.screen.Cursor().visible);
}

TEST_F(CardScreensTest, AskRelationTakesEitherCaseAndPassesOverEveryOtherKey) {
  const struct {
    const char* answer;
    std::string_view relation;
  } kCases[] = {{"f", kFriend}, {"F", kFriend}, {"b", kBusiness}, {"B", kBusiness}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    DrawCard(console, "add");
    // Five keystrokes that are not answers come first. AskRelation must read past them without a
    // beep.
    dev.Press(Key::kEsc).Press(Key::kEnter).Type("xy").Press(Key::kF1).Type(c.answer);
    AddressRecord record;
    AskRelation(console, record, false);
    EXPECT_TRUE(dev.ScriptDone());
    EXPECT_EQ(record.relation.view(), c.relation);
    // The answer and 25 blanks cover columns 37 to 69, which wipes both choices, while the shade
    // at column 70 has to survive.
    EXPECT_EQ(dev.Row(16, 37, 33), std::string(c.relation) + std::string(25, ' '));
    ExpectAttr(16, 37, 33, MakeAttribute(4, 2));
    EXPECT_EQ(dev.Char(16, 70), 177);
    EXPECT_EQ(dev.speaker.Beeps(), 0);
  }
}

TEST_F(CardScreensTest, ConfirmSaveShowsTheOutcomeAndDatesTheRecordOnYes) {
  const struct {
    const char* answer;
    bool yes;
    std::string shown;
    std::string date;
  } kCases[] = {{"y", true, " SAVED! ", "03-03-1995"},
                {"Y", true, " SAVED! ", "03-03-1995"},
                {"n", false, "CANCELLED!", "01-01-1990"},
                {"N", false, "CANCELLED!", "01-01-1990"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    AddressRecord record;
    // An old date in each new record shows that yes replaces it with the scripted clock's day and
    // that no leaves it alone.
    record.date = "01-01-1990";
    dev.Press(Key::kEsc).Press(Key::kEnter).Type("q").Type(c.answer);
    EXPECT_EQ(ConfirmSave(console, record), c.yes);
    EXPECT_EQ(record.date.view(), c.date);
    EXPECT_EQ(dev.Row(22, 35, static_cast<int>(c.shown.size())), c.shown);
    ExpectAttr(22, 35, static_cast<int>(c.shown.size()), MakeAttribute(30, 0));
    EXPECT_EQ(dev.speaker.Beeps(), 0);
  }
  AddressRecord record;
  EXPECT_THROW(ConfirmSave(console, record), ScriptExhausted);
  // The table's last case left "CANCELLED!" here. The question is seven characters long and covers
  // only "CANCELL", so "ED!" still shows; reordering the cases would change this text.
  EXPECT_EQ(dev.Row(22, 35, 10), "OK? Y/NED!");
  ExpectAttr(22, 35, 7, MakeAttribute(26, 0));
}

}  // namespace
}  // namespace records
