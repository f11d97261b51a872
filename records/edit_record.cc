// ADDRESS, Edit Record: a record fetched by its number, walked field by field, rewritten in place.
#include "records/edit_record.h"

#include <string>

#include "platform/attribute.h"
#include "platform/fatal_error.h"
#include "records/card_fields.h"
#include "records/card_screens.h"
#include "records/field_editors.h"

namespace records {

using enum platform::Colour;

namespace {

// Walks the fields of currentRecord from the name on; false when Esc in the name field left it.
bool WalkFields(console::Console& console, RecordState& state) {
  std::string& status = state.fieldStatus;
  std::string text;
  std::size_t index = 0;
  while (index < kCardFields.size()) {
    const CardField& field = kCardFields[index];
    // An area code typed here is kept as typed, however short.
    if (field.key == "area") status = "area";
    EditCardField(console, field, text, status);
    if (status == "on") {
      status = "off";
      if (index == 0) return false;
      --index;
      continue;
    }
    // Enter on an untouched field keeps the old value.
    if (!text.empty()) StoreCardField(console, state.currentRecord, field, text);
    ++index;
  }
  return true;
}

}  // namespace

void EditRecord(console::Console& console, RecordState& state) {
  DrawRecordPrompt(console);
  std::string digits;
  EditDigitsField(console, digits, "rec#", state.fieldStatus);
  if (state.fieldStatus == "on") {
    state.fieldStatus = "off";
    return;
  }
  // At most four digits, so the number always fits.
  const std::int32_t recordNumber = digits.empty() ? 0 : std::stoi(digits);

  console.MoveCursor(1, 1);
  console.SetCursorShape(0, 0, 0);
  OpenAddressFile(state);
  if (recordNumber < 1 || recordNumber > state.recordCount) {
    console.Beep();
    console.SetColour(kBrightWhite, kRed);
    console.MoveCursor(12, 29);
    console.WriteText("RECORD #:");
    console.SetColour(Blinking(kLightGreen));
    console.WriteLine(" NOT FOUND!");
    console.Pause(2);
    return;
  }
  ReadRecord(state, recordNumber);

  DrawCard(console, "edit");
  ShowRecordFields(console, state.currentRecord);
  console.MoveCursor(19, 70);
  console.WriteNumber(recordNumber, true);

  if (!WalkFields(console, state)) return;
  AskRelation(console, state.currentRecord, true);
  if (!ConfirmSave(console, state.currentRecord)) {
    console.Pause(2);
    return;
  }
  SaveWait wait(console);
  try {
    WriteRecord(state, recordNumber, wait.Hook());
  } catch (const platform::FatalError&) {
    wait.ShowOutcome(false);
    throw;
  }
  CloseAddressFile(state);
  wait.ShowOutcome(true);
  console.Pause(2);
}

}  // namespace records
