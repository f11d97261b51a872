// The address card: the empty card of each mode, a record shown on it, the record-number prompt,
// and the two questions asked before a record is saved.
#include "records/card_screens.h"

#include <stdexcept>
#include <string>

#include "platform/attribute.h"
#include "records/card_fields.h"
#include "records/field_editors.h"

namespace records {

using enum platform::Colour;

namespace {

// Paints the address card at fixed rows and columns and runs the two questions asked before a
// save. Drawing comes in layers: the frame and captions first, then the record's values over the
// gaps left for them. The questions, their outcome and the lock wait message share one spot on row
// 22, each overwriting the last. The answers go straight into the record passed in, and the wait
// message is tracked so that it can be wiped once the save has ended.
constexpr char kShade = static_cast<char>(177);
constexpr char kDoubleLine = static_cast<char>(205);
constexpr int kQuestionRow = 22;
constexpr int kQuestionColumn = 35;
constexpr std::string_view kLockWaitText = "FILE IN USE, WAITING..";

void WriteLineAt(console::Console& console, int row, int column, std::string_view text) {
  console.MoveCursor(row, column);
  console.WriteLine(text);
}

// The count must not be negative, since the cast would turn it into an enormous length.
std::string Repeated(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

// The next keystroke that, upper-cased, is one of the two answers; every other key is passed over.
char WaitAnswer(console::Console& console, char yes, char no) {
  for (;;) {
    const std::string key = console.WaitKey();
    // A key reported as anything but one character cannot be an answer and is skipped.
    if (key.size() != 1) continue;
    const char c = key[0] >= 'a' && key[0] <= 'z' ? static_cast<char>(key[0] - 'a' + 'A') : key[0];
    if (c == yes || c == no) return c;
  }
}

// The relationship caption and its two choices on row 16.
void WriteRelationChoices(console::Console& console) {
  // The caption takes 17 columns from 20, so FRIEND starts at 37 and BUSINESS at 48, the columns
  // where AskRelation highlights F and B.
  console.MoveCursor(16, 20);
  console.WriteText("RELATIONSHIP >>  ");
  console.SetColour(kYellow);
  console.WriteLine("FRIEND ... BUSINESS");
}

}  // namespace

// Repaints the whole card, wiping any values on it, so it has to run before the fields are shown.
void DrawCard(console::Console& console, std::string_view mode) {
  std::string_view title;
  if (mode == "add") {
    title = "   ADD NEW ADDRESS   ";
  } else if (mode == "search") {
    title = "   SEARCH ADDRESS   ";
  } else if (mode == "edit") {
    title = "   RECORD EDITOR    ";
  } else {
    // Thrown before anything is drawn, so an unknown mode leaves the screen as it was.
    throw std::logic_error("no card has the mode " + std::string(mode));
  }
  console.SetColour(kLightRed, kBlue);
  WriteLineAt(console, 8, 30, title);

  console.SetColour(kGreen, kGreen);
  // The shading covers rows 9 to 20 completely; the panels, captions and rules below are written
  // over it and would vanish if it came later.
  for (int row = 9; row <= 20; ++row) WriteLineAt(console, row, 2, Repeated(kShade, 78));

  console.SetColour(kBrightWhite, kBlue);
  WriteLineAt(console, 10, 3, "NAME:" + Repeated(' ', 37));
  WriteLineAt(console, 10, 47, "Telephone (   )    -      ");
  WriteLineAt(console, 12, 3, "STREET:" + Repeated(' ', 27));
  WriteLineAt(console, 12, 38, "CITY:                 ST:     ZIP:       ");
  WriteLineAt(console, 14, 3, "COMMENT:" + Repeated(' ', 68));

  console.SetColour(kLightRed, kGreen);
  WriteLineAt(console, 15, 3, Repeated(kDoubleLine, 76));

  console.SetColour(kBlack, kGreen);
  // Searching offers no choice here; ShowRecordFields puts the stored relation at column 35, over
  // the caption's two trailing blanks.
  if (mode == "search") {
    WriteLineAt(console, 16, 20, "RELATIONSHIP >>  ");
  } else {
    WriteRelationChoices(console);
  }

  console.SetColour(kLightRed, kGreen);
  WriteLineAt(console, 17, 3, Repeated(kDoubleLine, 76));

  console.SetColour(kBlack, kGreen);
  // Adding shows today's date at once and no record number caption; the other modes leave both
  // values to be filled in later.
  if (mode == "add") {
    console.MoveCursor(19, 10);
    console.WriteText("Last Entry/Edit Date: ");
    console.SetColour(kLightCyan, kGreen);
    console.WriteLine(console.DateText());
    console.SetColour(kRed, kGreen);
  } else {
    WriteLineAt(console, 19, 10, "Last Entry/Edit Date: ");
    WriteLineAt(console, 19, 55, "RECORD NUMBER:");
  }
}

void ShowRecordFields(console::Console& console, const AddressRecord& record) {
  console.SetColour(kYellow, kBlue);
  // Values are written in full width, so their trailing blanks erase a longer value from the
  // record shown before.
  for (const CardField& field : kCardFields) {
    const FieldPlace place = FieldPlaceOf(field.key);
    WriteLineAt(console, place.row, place.column, field.value(record));
  }
  console.SetColour(kLightRed, kGreen);
  // The relation and the date are not among kCardFields, so they are placed by hand; the date at
  // 32 follows directly on its 22-character caption from column 10.
  WriteLineAt(console, 16, 35, record.relation);
  console.SetColour(kBlue, kGreen);
  WriteLineAt(console, 19, 32, record.date);
}

void ShowCard(console::Console& console, const AddressRecord& record, std::int32_t recordNumber) {
  DrawCard(console, "search");
  ShowRecordFields(console, record);
  console.SetColour(kLightCyan, kGreen);
  console.MoveCursor(19, 70);
  console.WriteNumber(recordNumber, true);
}

void DrawRecordPrompt(console::Console& console) {
  // In the base screen's colours, black on cyan, which the command starts with.
  for (int row = 11; row <= 13; ++row) WriteLineAt(console, row, 27, Repeated(kShade, 25));
  console.SetColour(kBrightWhite, kRed);
  WriteLineAt(console, 12, 29, "RECORD #:           ");
}

// Expects the card to be on the screen already, and returns only after F or B, so the relation
// always ends up as one of the two constants.
void AskRelation(console::Console& console, AddressRecord& record, bool reprintCaption) {
  console.MoveCursor(1, 1);
  console.SetCursorShape(0, 0, 0);
  console.SetColour(Blinking(kLightGreen), kGreen);
  // Reprinting restores both choices where an earlier answer has replaced them; the F and B
  // highlights must come after it or they would be overwritten.
  if (reprintCaption) WriteRelationChoices(console);
  console.SetColour(Blinking(kRed), kGreen);
  WriteLineAt(console, 16, 37, "F");
  WriteLineAt(console, 16, 48, "B");
  console.SetColour(kLightCyan, kBlack);
  WriteLineAt(console, kQuestionRow, kQuestionColumn, "F or B?");

  record.relation = WaitAnswer(console, 'F', 'B') == 'B' ? kBusiness : kFriend;

  console.SetColour(kRed, kGreen);
  console.MoveCursor(16, 37);
  console.WriteText(record.relation);
  // Eight characters of relation and 25 blanks cover columns 37 to 69, which removes the choices
  // that ended at column 55.
  console.WriteLine(Repeated(' ', 25));
}

// Shows the result of the answer, not of the write: nothing is stored here, and
// SaveWait::ShowOutcome corrects the message if the save fails.
bool ConfirmSave(console::Console& console, AddressRecord& record) {
  console.SetColour(Blinking(kLightGreen), kBlack);
  WriteLineAt(console, kQuestionRow, kQuestionColumn, "OK? Y/N");
  const bool yes = WaitAnswer(console, 'Y', 'N') == 'Y';
  console.SetColour(Blinking(kYellow), kBlack);
  WriteLineAt(console, kQuestionRow, kQuestionColumn, yes ? " SAVED! " : "CANCELLED!");
  // Only a yes stamps the record with today's date; a cancelled one keeps the date it had.
  if (yes) record.date = console.DateText();
  return yes;
}

// The returned hook holds a pointer to this object, which must therefore outlive every call of it.
LockWait SaveWait::Hook() {
  return [this] {
    // The hook may run many times during one wait; the flag draws the message just once and tells
    // ShowOutcome that there is something to wipe.
    if (!shown_) {
      console_.SetColour(Blinking(kYellow), kBlack);
      WriteLineAt(console_, kQuestionRow, kQuestionColumn, kLockWaitText);
      shown_ = true;
    }
    // Sends the message to the display and blocks until the next try.
    console_.devices().terminal.Sleep(kLockLook);
  };
}

// Finishes the display after a save attempt. A save that succeeded without waiting draws nothing;
// the other cases write their result.
void SaveWait::ShowOutcome(bool saved) {
  if (shown_) {
    // The wait message is 22 characters and the outcomes at most 10, so without this blanking its
    // tail would stay visible beside them.
    console_.SetColour(kBlack, kBlack);
    WriteLineAt(console_, kQuestionRow, kQuestionColumn,
                Repeated(' ', static_cast<int>(kLockWaitText.size())));
  }
  // " SAVED! " is there already unless the wait message took its place.
  if (shown_ || !saved) {
    console_.SetColour(Blinking(kYellow), kBlack);
    WriteLineAt(console_, kQuestionRow, kQuestionColumn, saved ? " SAVED! " : "NOT SAVED!");
  }
  // Cleared so that the next save using this object can announce its own wait.
  shown_ = false;
}

}  // namespace records
