// ADDRESS, Enter New Address: card after card, each confirmed one appended to address.dat.
#include "records/add_addresses.h"

#include <string>

#include "platform/attribute.h"
#include "platform/fatal_error.h"
#include "records/card_fields.h"
#include "records/card_screens.h"

namespace records {

using enum platform::Colour;

namespace {

constexpr int kMessageRow = 22;
constexpr int kMessageColumn = 35;

// Takes the fields of one card into currentRecord; false when the card was abandoned.
bool FillCard(console::Console& console, RecordState& state) {
  std::string& status = state.fieldStatus;
  AddressRecord& record = state.currentRecord;
  std::string text;
  for (const CardField& field : kCardFields) {
    EditCardField(console, field, text, status);
    // An empty name ends the command however the field was left.
    if (field.key == "payee" && text.empty()) return false;
    if (status == "on") {
      status = "off";
      return false;
    }
    StoreCardField(console, record, field, text);
  }
  return true;
}

}  // namespace

void AddAddresses(console::Console& console, RecordState& state) {
  for (;;) {
    DrawCard(console, "add");
    if (!FillCard(console, state)) return;
    AskRelation(console, state.currentRecord, false);
    if (!ConfirmSave(console, state.currentRecord)) {
      console.Pause(2);
      return;
    }
    SaveWait wait(console);
    try {
      // The file is open and locked only for the append, never while the user types.
      OpenAddressFile(state, Access::kAppend, wait.Hook());
      if (state.recordCount >= kMaxRecords) {
        CloseAddressFile(state);
        wait.ShowOutcome(true);
        console.SetColour(Blinking(kYellow), kBlack);
        console.MoveCursor(kMessageRow, kMessageColumn);
        console.WriteLine("FILE FULL!");
        console.Pause(2);
        return;
      }
      WriteRecord(state, state.recordCount + 1);
    } catch (const platform::FatalError&) {
      wait.ShowOutcome(false);
      throw;
    }
    CloseAddressFile(state);
    wait.ShowOutcome(true);
    console.Pause(2);
    console.SetColour(kBlack, kBlack);
    console.MoveCursor(kMessageRow, kMessageColumn);
    console.WriteLine(std::string(8, ' '));
  }
}

}  // namespace records
