// Tests of the add command: whole cards typed by scripted keys, checked on the card and in the file.
#include "records/add_addresses.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/attribute.h"
#include "platform/fatal_error.h"
#include "records/command_test_rig.h"

namespace records {
namespace {

using namespace std::chrono_literals;
using platform::MakeAttribute;
using platform::testing::Key;
using platform::testing::ScriptExhausted;
using test_support::WriteBytes;
using testing::Fields;
using testing::RecordBytes;

// What the user types into one card, field by field (Enter follows a value shorter than its field).
struct Card {
  // These stand in the order in which the card asks for them, which is not the order of the stored
  // Fields: there the address parts come before the telephone number.
  std::string payee, area, prenum, phone, address, city, state, zip, comment;
};

// Leading blanks and lower case are deliberate input for the upper-casing and left-justifying that
// kSmithStored expects.
const Card kSmith{"  smith, john", "212", "555",   "1234",      "12 main st",
                  "new york",      "ny",  "10001", "old friend"};
// The record that kSmith gives when "f" and "y" follow it on the scripted clock's usual date.
const Fields kSmithStored{"SMITH, JOHN", "12 MAIN ST", "NEW YORK", "NY",         "10001",     "212",
                          "555",         "1234",       "FRIEND",   "OLD FRIEND", "03-03-1995"};

// Tests queue the keys first and then call AddAddresses, which consumes them until a card is left
// or refused. If the keys run out while it still waits for one, ScriptExhausted is thrown, and
// some tests use that to stop at a chosen point and look at the screen.
class AddAddressesTest : public testing::CommandTest {
 protected:
  void TypeField(const std::string& text, std::size_t width) {
    dev.Type(text);
    // A full field moves on by itself, so an Enter after "212" would land in the prefix and leave
    // that empty; "12" does need it.
    if (text.size() < width) dev.Press(Key::kEnter);
  }

  // Types the fields of a card, the first `count` of them.
  void TypeCard(const Card& card, int count = 9) {
    // The widths must match those of the card's fields, since TypeField decides by them whether to
    // press Enter.
    const std::pair<const std::string*, std::size_t> fields[] = {
        {&card.payee, 35}, {&card.area, 3},  {&card.prenum, 3}, {&card.phone, 4},   {&card.address, 25},
        {&card.city, 14},  {&card.state, 2}, {&card.zip, 5},    {&card.comment, 65}};
    for (int i = 0; i < count; ++i) TypeField(*fields[i].first, fields[i].second);
  }

  // Leaves the next empty card by Enter on its name, after the 2-second pause ran out.
  void EndAfterPause() { dev.Delay(3s).Press(Key::kEnter); }
};

TEST_F(AddAddressesTest, AConfirmedCardBecomesTheNewLastRecord) {
  const std::string old = RecordBytes(testing::Named("FIRST")) + RecordBytes(testing::Named("SECOND"));
  WriteBytes(state.path, old);
  // A date unlike the usual one shows that the stored date is taken from the clock.
  dev.clock.Set({1996, 12, 31, 10, 0, 0, 0});
  TypeCard(kSmith);
  // "f" answers "F or B?" with friend and "y" confirms the card.
  dev.Type("fy");
  EndAfterPause();

  AddAddresses(console, state);

  EXPECT_TRUE(dev.ScriptDone());
  Fields stored = kSmithStored;
  stored.date = "12-31-1996";
  EXPECT_EQ(FileBytes(), old + RecordBytes(stored));
  EXPECT_FALSE(state.file.IsOpen());
  // A fresh card waits for the next name; " SAVED! " is wiped in black.
  EXPECT_EQ(dev.Row(10, 9, 35), std::string(35, ' '));
  EXPECT_EQ(dev.Row(22, 35, 8), std::string(8, ' '));
  EXPECT_EQ(dev.Attr(22, 35), MakeAttribute(0, 0));
  // The next key comes after 3 seconds, so the 2-second pause runs its full length.
  EXPECT_GE(ElapsedSeconds(), 2.0);
}

TEST_F(AddAddressesTest, EveryTextFieldIsShownAgainUpperCasedAndLeftJustified) {
  TypeCard(kSmith);
  // No answer is queued, so the command stops with the finished card still on the screen.
  EXPECT_THROW(AddAddresses(console, state), ScriptExhausted);  // at "F or B?"
  const struct {
    int row, column;
    std::string shown;
  } kShown[] = {{10, 9, testing::Padded("SMITH, JOHN", 35)},
                {12, 11, testing::Padded("12 MAIN ST", 25)},
                {12, 44, testing::Padded("NEW YORK", 14)},
                {12, 64, "NY"},
                {14, 12, testing::Padded("OLD FRIEND", 65)},
                {10, 47, "Telephone (212) 555-1234  "},
                {12, 73, "10001"}};
  for (const auto& s : kShown) {
    SCOPED_TRACE(s.shown);
    EXPECT_EQ(dev.Row(s.row, s.column, static_cast<int>(s.shown.size())), s.shown);
  }
  // Yellow on blue over all 35 columns of the name, blanks included.
  for (int column = 9; column <= 43; ++column) EXPECT_EQ(dev.Attr(10, column), MakeAttribute(14, 1));
  EXPECT_EQ(dev.Row(22, 35, 7), "F or B?");
  EXPECT_FALSE(FileExists());  // the file is opened only to save
}

TEST_F(AddAddressesTest, LeavingACardEarlyWritesNothing) {
  const struct {
    const char* what;
    int fieldsTyped;    // before the one that is left
    const char* typed;  // into the field that is left
    Key key;
  } kCases[] = {
      {"Enter on the empty name", 0, "", Key::kEnter}, {"Esc on the empty name", 0, "", Key::kEsc},
      {"Esc after typing a name", 0, "jo", Key::kEsc}, {"Esc in the area code", 1, "2", Key::kEsc},
      {"Esc in the prefix", 2, "", Key::kEsc},         {"Esc in the line number", 3, "12", Key::kEsc},
      {"Esc in the street", 4, "elm", Key::kEsc},      {"Esc in the city", 5, "", Key::kEsc},
      {"Esc in the state", 6, "n", Key::kEsc},         {"Esc in the ZIP code", 7, "", Key::kEsc},
      {"Esc in the comment", 8, "nice", Key::kEsc},
  };
  const std::string old = RecordBytes(testing::Named("FIRST"));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteBytes(state.path, old);
    // An empty name ends FillCard before it resets the status, so a case may leave "on" behind;
    // each case therefore starts from "off".
    state.fieldStatus = "off";
    TypeCard(kSmith, c.fieldsTyped);
    dev.Type(c.typed).Press(c.key);
    AddAddresses(console, state);
    EXPECT_TRUE(dev.ScriptDone());
    EXPECT_EQ(FileBytes(), old);
    // Leaves out the two cases with an empty name, where the status is not reset.
    if (c.fieldsTyped > 0 || *c.typed != '\0') {
      EXPECT_EQ(state.fieldStatus, "off");
    }
  }
}

TEST_F(AddAddressesTest, NoAtTheConfirmationCancelsAfterTwoSeconds) {
  TypeCard(kSmith);
  // "b" chooses business and "n" declines to save.
  dev.Type("bn");
  AddAddresses(console, state);
  EXPECT_TRUE(dev.ScriptDone());
  EXPECT_FALSE(FileExists());
  EXPECT_EQ(dev.Row(22, 35, 10), "CANCELLED!");
  // 30 is yellow, 14, plus 16 for blinking.
  EXPECT_EQ(dev.Attr(22, 35), MakeAttribute(30, 0));
  EXPECT_DOUBLE_EQ(ElapsedSeconds(), 2.0);
}

TEST_F(AddAddressesTest, CardAfterCardWithShortAreaCodesStoredAsXXX) {
  const struct {
    std::string typed;
    // Fewer than three digits or "000" become XXX, while "020" is kept although it starts with a
    // zero.
    std::string stored;
  } kAreas[] = {{"12", "XXX"}, {"", "XXX"}, {"000", "XXX"}, {"020", "020"}};
  for (const auto& a : kAreas) {
    Card card = kSmith;
    card.area = a.typed;
    TypeCard(card);
    dev.Type("fy").Delay(3s);
  }
  // Enter on the empty name of the fifth card ends the command.
  dev.Press(Key::kEnter);
  AddAddresses(console, state);

  std::string expected;
  for (const auto& a : kAreas) {
    Fields stored = kSmithStored;
    stored.area = a.stored;
    expected += RecordBytes(stored);
  }
  EXPECT_EQ(FileBytes(), expected);
}

TEST_F(AddAddressesTest, ABlankNameAndAnEmptyStreetAreStoredAsBlanks) {
  Card card = kSmith;
  // Blanks are not an empty name: the command goes on and stores a blank name field.
  card.payee = "   ";
  card.address = "";
  TypeCard(card);
  dev.Type("by");
  EndAfterPause();
  AddAddresses(console, state);
  Fields stored = kSmithStored;
  stored.payee = "";
  stored.address = "";
  stored.relation = "BUSINESS";
  EXPECT_EQ(FileBytes(), RecordBytes(stored));
}

TEST_F(AddAddressesTest, AKeyPressedDuringThePauseStartsTheNextName) {
  TypeCard(kSmith);
  dev.Type("fy");
  // No delay stands before this card, so its first letter arrives during the pause and must not be
  // lost.
  Card jones = kSmith;
  jones.payee = "jones";
  TypeCard(jones);  // "j" comes at once and ends the pause
  dev.Type("fy");
  EndAfterPause();
  AddAddresses(console, state);
  Fields stored = kSmithStored;
  stored.payee = "JONES";
  EXPECT_EQ(FileBytes(), RecordBytes(kSmithStored) + RecordBytes(stored));
}

TEST_F(AddAddressesTest, AFullFileRefusesTheCardAndWritesNothing) {
  const int fd = open(state.path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // Sets the size without writing any records: 174 bytes a record times 32,767, the most the file
  // may hold. The count then equals kMaxRecords, and AddAddresses turns back before WriteRecord.
  ASSERT_EQ(ftruncate(fd, 174 * 32767), 0);
  close(fd);
  TypeCard(kSmith);
  dev.Type("fy");
  AddAddresses(console, state);
  EXPECT_TRUE(dev.ScriptDone());
  EXPECT_EQ(std::filesystem::file_size(state.path), 174u * 32767);
  EXPECT_EQ(dev.Row(22, 35, 10), "FILE FULL!");
  EXPECT_EQ(dev.Attr(22, 35), MakeAttribute(30, 0));
  EXPECT_FALSE(state.file.IsOpen());
  EXPECT_DOUBLE_EQ(ElapsedSeconds(), 2.0);
}

TEST_F(AddAddressesTest, AFailedWriteTakesBackTheSavedMessage) {
  std::filesystem::create_directory(state.path);  // address.dat cannot be opened as a file
  TypeCard(kSmith);
  dev.Type("fy");
  // The error is passed on to the caller after the message has been changed.
  EXPECT_THROW(AddAddresses(console, state), platform::FatalError);
  EXPECT_EQ(dev.Row(22, 35, 10), "NOT SAVED!");
  EXPECT_EQ(dev.Attr(22, 35), MakeAttribute(30, 0));
}

TEST_F(AddAddressesTest, AnAddThatWaitsForAnotherProgramsLockSaysSoAndGoesOn) {
  test_support::HeldLock other(state.path);
  std::string shownWhileWaiting;
  // Runs during each sleep of the waiting command: the first reads the message off the screen, the
  // third frees the lock so that the next attempt succeeds.
  dev.terminal.whileSleeping = [&] {
    if (dev.terminal.sleeps == 1) shownWhileWaiting = dev.Row(22, 35, 22);
    if (dev.terminal.sleeps == 3) other.Release();
  };
  TypeCard(kSmith);
  dev.Type("fy");
  EXPECT_THROW(AddAddresses(console, state), ScriptExhausted);  // the next card waits for its name
  EXPECT_EQ(shownWhileWaiting, "FILE IN USE, WAITING..");
  EXPECT_EQ(dev.terminal.sleeps, 3);
  // The waiting message is 22 characters long, but the wipe after a save covers just 8, so this
  // checks the remaining 14 as well.
  EXPECT_EQ(dev.Row(22, 35, 22), std::string(22, ' '));  // nothing of the message stays on the next card
  EXPECT_EQ(FileBytes(), RecordBytes(kSmithStored));
}

}  // namespace
}  // namespace records
