// Tests of the edit command: a record fetched by number, walked by scripted keys, rewritten in place.
#include "records/edit_record.h"

#include <functional>
#include <string>

#include "platform/attribute.h"
#include "records/command_test_rig.h"

namespace records {
namespace {

using platform::MakeAttribute;
using platform::testing::Key;
using platform::testing::ScriptedDevices;
using platform::testing::ScriptExhausted;
using test_support::WriteBytes;
using testing::Enters;
using testing::Fields;
using testing::RecordBytes;

// Runs the whole edit command on a real file in a scratch directory and compares its bytes, the
// screen and the field status with what the keys should have caused. The fixture writes these
// three records before each test, and most edits go to the second, so a write that strays in
// either direction damages a neighbour. The scripted keys follow the command's order: record
// number, nine fields, relationship letter, then Y or N. Tests that inspect the card in the middle
// of a walk let the script run out.
const Fields kRecords[] = {
    {"ADAMS, ANN", "1 OAK ST", "DALLAS", "TX", "75201", "214", "555", "0101", "FRIEND", "AUNT", "01-02-1990"},
    {"BAKER & SONS", "22 ELM AVE", "BOSTON", "MA", "02101", "617", "555", "0202", "BUSINESS", "BAKERY",
     "02-03-1991"},
    {"CRANE, CAL", "3 PINE RD", "DENVER", "CO", "80201", "XXX", "555", "0303", "FRIEND", "", "03-04-1992"},
};

class EditRecordTest : public testing::CommandTest {
 protected:
  // The base class has already set state.path when this body runs, so the file can be written
  // here.
  EditRecordTest() {
    for (const Fields& f : kRecords) original += RecordBytes(f);
    WriteBytes(state.path, original);
  }

  // The record number at the prompt, then Enter.
  void AskFor(const std::string& number) { dev.Type(number).Press(Key::kEnter); }

  std::string original;
};

TEST_F(EditRecordTest, EscAtThePromptLeavesWithoutOpeningTheFile) {
  // Opening creates a missing file, as a later test shows, so its absence at the end proves that
  // Esc left before the open.
  std::filesystem::remove(state.path);
  dev.Type("1").Press(Key::kEsc);
  EditRecord(console, state);
  EXPECT_TRUE(dev.ScriptDone());
  EXPECT_FALSE(FileExists());
  // The editors set "on" but do not clear it. If it stayed, the next prompt would end with "on"
  // even after Enter, and the command would take that for Esc.
  EXPECT_EQ(state.fieldStatus, "off");
  EXPECT_EQ(dev.speaker.Beeps(), 0);
}

TEST_F(EditRecordTest, ANumberOutsideTheFileIsNotFound) {
  const struct {
    const char* typed;
    // Just outside the range 1 to 3 are 0 and 4, and an empty entry counts as 0. The four-digit
    // entries fill the field, so they need no Enter.
    bool enter;
  } kCases[] = {{"", true}, {"0", true}, {"4", true}, {"0000", false}, {"9999", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    // The speaker and the clock run on through the cases, so the sounds are cleared and the time
    // is taken as a difference.
    dev.speaker.sounds.clear();
    const double start = ElapsedSeconds();
    dev.Type(c.typed);
    if (c.enter) dev.Press(Key::kEnter);
    EditRecord(console, state);
    EXPECT_TRUE(dev.ScriptDone());
    EXPECT_EQ(dev.speaker.Beeps(), 1);
    EXPECT_EQ(dev.Row(12, 29, 20), "RECORD #: NOT FOUND!");
    for (int column = 29; column <= 37; ++column) EXPECT_EQ(dev.Attr(12, column), MakeAttribute(15, 4));
    // The blinking part starts at column 38 because the message begins with a blank; the nine
    // caption cells before it stay bright white on red.
    for (int column = 38; column <= 48; ++column) EXPECT_EQ(dev.Attr(12, column), MakeAttribute(26, 4));
    EXPECT_DOUBLE_EQ(ElapsedSeconds() - start, 2.0);
    EXPECT_EQ(FileBytes(), original);
  }
}

TEST_F(EditRecordTest, WithoutAFileEveryNumberIsNotFoundAndAnEmptyFileStays) {
  std::filesystem::remove(state.path);
  AskFor("1");
  EditRecord(console, state);
  EXPECT_EQ(dev.Row(12, 29, 20), "RECORD #: NOT FOUND!");
  // ASSERT stops the test here, since reading the bytes of a file that is not there would prove
  // nothing.
  ASSERT_TRUE(FileExists());
  EXPECT_EQ(FileBytes(), "");
}

TEST_F(EditRecordTest, LeadingZerosLoadTheRecordOntoTheEditCard) {
  dev.Type("0003");
  EXPECT_THROW(EditRecord(console, state), ScriptExhausted);  // waiting in the name field
  EXPECT_EQ(dev.Row(8, 30, 20), "   RECORD EDITOR    ");
  EXPECT_EQ(dev.Row(10, 9, 35), testing::Padded("CRANE, CAL", 35));
  EXPECT_EQ(dev.Row(10, 47, 26), "Telephone (XXX) 555-0303  ");
  EXPECT_EQ(dev.Row(12, 11, 25), testing::Padded("3 PINE RD", 25));
  EXPECT_EQ(dev.Row(12, 38, 41), "CITY: DENVER          ST: CO  ZIP: 80201 ");
  // The stored relation covers the two blanks behind the caption. AskRelation is later told to
  // reprint the caption for this card.
  EXPECT_EQ(dev.Row(16, 35, 8), "FRIEND  ");
  EXPECT_EQ(dev.Attr(16, 35), MakeAttribute(12, 2));
  EXPECT_EQ(dev.Row(19, 32, 10), "03-04-1992");
  EXPECT_EQ(dev.Row(19, 70, 3), " 3 ");
  // EditRecord sets no colour before it prints the number, so the number takes the blue on green
  // left by the date. On a search card it is light cyan.
  EXPECT_EQ(dev.Attr(19, 70), MakeAttribute(1, 2));
  EXPECT_EQ(dev.screen.Cursor().row, 10);
  EXPECT_EQ(dev.screen.Cursor().column, 9);
  EXPECT_TRUE(dev.screen.Cursor().visible);
}

TEST_F(EditRecordTest, WalksRewriteOnlyTheRecordInPlace) {
  // The walk goes name, area code, exchange, line number, street, city, state, ZIP, comment, which
  // is not the order of Fields. The keys of a case must finish all nine fields, or the
  // relationship letter would be typed into one of them.
  const struct {
    const char* what;
    std::function<void(ScriptedDevices&)> keys;  // after the record number, up to the relationship
    char relation;
    std::function<void(Fields&)> change;
  } kCases[] = {
      {"Enter everywhere", [](ScriptedDevices& d) { Enters(d, 9); }, 'f', [](Fields&) {}},
      {"a new city",
       [](ScriptedDevices& d) {
         // Five Enters pass the name, the three telephone parts and the street; the three after
         // the city pass the state, ZIP and comment.
         Enters(d, 5);
         d.Type("  new york").Press(Key::kEnter);
         Enters(d, 3);
       },
       'b', [](Fields& f) { f.city = "NEW YORK"; }},
      {"a one-digit area code as typed",
       [](ScriptedDevices& d) {
         Enters(d, 1);
         // The walk passes the status "area", so the editor does not turn this short code into
         // "XXX".
         d.Type("7").Press(Key::kEnter);
         Enters(d, 7);
       },
       'b', [](Fields& f) { f.area = std::string("7"); }},
      {"blanks empty a text field",
       [](ScriptedDevices& d) {
         Enters(d, 8);
         // Typed blanks are not an empty text, so they are stored and clear the comment, while
         // Enter alone would keep "BAKERY".
         d.Type("   ").Press(Key::kEnter);
       },
       'b', [](Fields& f) { f.comment = ""; }},
      {"a full field moves on without Enter",
       [](ScriptedDevices& d) {
         Enters(d, 6);
         d.Type("ri").Type("02903").Type("moved");
         d.Press(Key::kEnter);
       },
       'b',
       [](Fields& f) {
         f.state = "RI";
         f.zip = "02903";
         f.comment = "MOVED";
       }},
      {"Esc steps back and values accepted stay",
       [](ScriptedDevices& d) {
         Enters(d, 4);
         d.Type("elm st").Press(Key::kEnter);  // street accepted
         d.Type("xx").Press(Key::kEsc);        // city left: back to the street
         d.Press(Key::kEnter);                 // street kept as accepted
         d.Press(Key::kEsc).Press(Key::kEsc);  // city, street: back to the line number
         d.Type("9999");                       // line number, full
         // The full line number has moved on by itself, so these pass the street, city, state, ZIP
         // and comment.
         Enters(d, 5);
       },
       'b',
       [](Fields& f) {
         f.address = "ELM ST";
         f.phone = "9999";
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the original bytes, or the edits of the earlier cases would show up in
    // its result.
    WriteBytes(state.path, original);
    AskFor("2");
    c.keys(dev);
    // Both questions take a single key, so no Enter follows.
    dev.Type(std::string(1, c.relation)).Type("y");
    EditRecord(console, state);
    EXPECT_TRUE(dev.ScriptDone());

    Fields expected = kRecords[1];
    c.change(expected);
    expected.relation = c.relation == 'f' ? "FRIEND" : "BUSINESS";
    expected.date = "03-03-1995";
    // Comparing the whole file also catches a changed neighbour or an appended record.
    EXPECT_EQ(FileBytes(), RecordBytes(kRecords[0]) + RecordBytes(expected) + RecordBytes(kRecords[2]));
    EXPECT_EQ(dev.Row(22, 35, 8), " SAVED! ");
    EXPECT_FALSE(state.file.IsOpen());
  }
}

TEST_F(EditRecordTest, ANewValueIsShownUpperCasedAndLeftJustified) {
  AskFor("1");
  Enters(dev, 5);
  dev.Type("  fort worth").Press(Key::kEnter);
  EXPECT_THROW(EditRecord(console, state), ScriptExhausted);  // waiting in the state field
  EXPECT_EQ(dev.Row(12, 44, 14), testing::Padded("FORT WORTH", 14));
  for (int column = 44; column <= 57; ++column) EXPECT_EQ(dev.Attr(12, column), MakeAttribute(14, 1));
  // The street was passed with Enter alone, so its old value must still be on the card.
  EXPECT_EQ(dev.Row(12, 11, 25), testing::Padded("1 OAK ST", 25));
}

TEST_F(EditRecordTest, EscInTheCityReturnsToTheStartOfTheStreet) {
  AskFor("1");
  Enters(dev, 5);
  dev.Press(Key::kEsc);
  EXPECT_THROW(EditRecord(console, state), ScriptExhausted);
  // Row 12, column 11 is the street's place; the cursor goes to the start of the field and not
  // behind the text shown there.
  EXPECT_EQ(dev.screen.Cursor().row, 12);
  EXPECT_EQ(dev.screen.Cursor().column, 11);
}

TEST_F(EditRecordTest, LeavingWithoutConfirmingWritesNothing) {
  const struct {
    const char* what;
    std::function<void(ScriptedDevices&)> keys;
  } kCases[] = {
      {"Esc in the name", [](ScriptedDevices& d) { d.Type("new name").Press(Key::kEsc); }},
      {"Esc in the area code, then in the name",
       [](ScriptedDevices& d) { d.Type("new name").Press(Key::kEnter).Press(Key::kEsc).Press(Key::kEsc); }},
      {"N at the confirmation",
       [](ScriptedDevices& d) {
         d.Type("new name").Press(Key::kEnter);
         Enters(d, 8);
         d.Type("fn");
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    AskFor("2");
    c.keys(dev);
    EditRecord(console, state);
    EXPECT_TRUE(dev.ScriptDone());
    EXPECT_EQ(FileBytes(), original);
    // The case that reaches the confirmation ends with the status "area" from the walk, so the
    // check is that Esc is not pending, not that the status is "off".
    EXPECT_NE(state.fieldStatus, "on");
  }
  EXPECT_EQ(dev.Row(22, 35, 10), "CANCELLED!");
}

TEST_F(EditRecordTest, ASaveThatWaitsForAnotherProgramsLockSaysSoAndGoesOn) {
  test_support::HeldLock other(state.path);
  std::string shownWhileWaiting;
  // Runs during each sleep of the wait: the first one reads the message from the card, and the
  // fifth lets the lock go so that the next try succeeds.
  dev.terminal.whileSleeping = [&] {
    if (dev.terminal.sleeps == 1) shownWhileWaiting = dev.Row(22, 35, 22);
    if (dev.terminal.sleeps == 5) other.Release();
  };
  AskFor("2");
  Enters(dev, 9);
  dev.Type("by");
  EditRecord(console, state);
  EXPECT_EQ(shownWhileWaiting, "FILE IN USE, WAITING..");
  // The wait message is 22 cells long and " SAVED! " only 8, so the other 14 must be blanked.
  EXPECT_EQ(dev.Row(22, 35, 22), " SAVED! " + std::string(14, ' '));
  EXPECT_EQ(dev.Attr(22, 35), MakeAttribute(30, 0));
  EXPECT_EQ(dev.terminal.sleeps, 5);
  Fields changed = kRecords[1];
  changed.date = "03-03-1995";
  // Bytes 174 to 347 are the second record. Its relation was already BUSINESS, so only the date
  // differs.
  EXPECT_EQ(FileBytes().substr(174, 174), RecordBytes(changed));
}

}  // namespace
}  // namespace records
