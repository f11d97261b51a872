// The two line editors of the address card: free text and digits, typed at a field's fixed place.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace records {

// Where a field key puts its editor on the card (1-based row and column) and how wide it is.
struct FieldPlace {
  int row;
  int column;
  int width;
};

// The place of a field key: "payee", "address", "city", "state", "comment" (text editor) or
// "area", "prenum", "phone", "zip", "rec#" (digit editor). Any other word is a programming error.
FieldPlace FieldPlaceOf(std::string_view key);

// Reads a field value from an empty start: letters, digits, the blank and the card's punctuation.
// Ends on Enter, Esc (status becomes "on") or a full field; Tab and Ctrl-C are ignored, other keys
// beep. Leaves the colour yellow on blue and the cursor visible where the last echo left it.
void EditTextField(console::Console& console, std::string& text, std::string_view key, std::string& status);

// As EditTextField, for digits only. A short or all-zero "area" becomes "XXX" unless the field
// was left with Esc or the caller passed the status "area".
void EditDigitsField(console::Console& console, std::string& text, std::string_view key, std::string& status);

}  // namespace records
