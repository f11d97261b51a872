// The address card: the empty card of each mode, a record shown on it, the record-number prompt,
// and the two questions asked before a record is saved.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "records/address_file.h"
#include "records/address_record.h"

namespace records {

// Draws the empty card for the mode word "add", "search" or "edit" over the base screen.
void DrawCard(console::Console& console, std::string_view mode);

// Shows the nine fields, the relationship and the date of a record on a card already drawn.
void ShowRecordFields(console::Console& console, const AddressRecord& record);

// Draws a search card and shows the record on it with its record number.
void ShowCard(console::Console& console, const AddressRecord& record, std::int32_t recordNumber);

// Draws the "RECORD #:" box whose blanks hold the "rec#" field.
void DrawRecordPrompt(console::Console& console);

// Asks "F or B?" and stores "FRIEND  " or "BUSINESS" in the record's relation; the edit card
// passes reprintCaption so the choices are shown again.
void AskRelation(console::Console& console, AddressRecord& record, bool reprintCaption);

// Asks "OK? Y/N" and shows the outcome; on yes the record's date becomes today's date text.
bool ConfirmSave(console::Console& console, AddressRecord& record);

// The lock wait of one save: while another program holds address.dat, the card's message row
// says "FILE IN USE, WAITING.." in place of " SAVED! ", and the lock is tried again every
// kLockLook. The command then shows the outcome over it.
class SaveWait {
 public:
  static constexpr std::chrono::milliseconds kLockLook{100};

  explicit SaveWait(console::Console& console) : console_(console) {}
  // For OpenAddressFile and WriteRecord; it lives as long as this object.
  LockWait Hook();
  // " SAVED! " again where the wait message stood (saved), or "NOT SAVED!" when the write
  // failed, so the card never claims a save that the fatal report below it contradicts.
  void ShowOutcome(bool saved);

 private:
  console::Console& console_;
  bool shown_ = false;
};

}  // namespace records
