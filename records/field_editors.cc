// The two line editors of the address card: free text and digits, typed at a field's fixed place.
#include "records/field_editors.h"

#include <array>
#include <stdexcept>
#include <string>

#include "platform/attribute.h"
#include "platform/pc_keys.h"
#include "records/card_rules.h"

namespace records {

using platform::Colour;
using enum platform::Colour;

namespace {

// The editors' colour, yellow on blue, which the callers keep for printing accepted values.
constexpr Colour kFieldColour = kYellow;
constexpr Colour kFieldBackground = kBlue;
constexpr char kCtrlC = 3;

struct KeyedPlace {
  std::string_view key;
  FieldPlace place;
};

constexpr std::array<KeyedPlace, 10> kPlaces{{
    {"payee", {10, 9, 35}},
    {"address", {12, 11, 25}},
    {"city", {12, 44, 14}},
    {"state", {12, 64, 2}},
    {"comment", {14, 12, 65}},
    {"area", {10, 58, 3}},
    {"prenum", {10, 63, 3}},
    {"phone", {10, 67, 4}},
    {"zip", {12, 73, 5}},
    {"rec#", {12, 39, 4}},
}};

// The key loop both editors share; `accepts` says which characters go into the field and
// `ignores` which keys are passed over without a beep.
template <typename Accepts, typename Ignores>
void EditField(console::Console& console, std::string& text, std::string_view key, std::string& status,
               Accepts accepts, Ignores ignores) {
  const FieldPlace place = FieldPlaceOf(key);
  text.clear();
  int count = 0;
  console.SetColour(kFieldColour, kFieldBackground);
  for (;;) {
    if (count == 0) {
      console.MoveCursor(place.row, place.column);
      console.SetCursorShape(1, 0, 7);
    }
    const std::string keystroke = console.WaitKey();
    // An extended key (NUL and a scan code) counts as NUL, which no case below takes.
    const char c = keystroke.size() == 1 ? keystroke[0] : '\0';
    if (accepts(c)) {
      if (count == 0) {
        // The first character wipes the old value the card shows.
        console.MoveCursor(place.row, place.column);
        console.WriteLine(std::string(static_cast<std::size_t>(place.width), ' '));
        console.MoveCursor(place.row, place.column);
        text.clear();
      }
      ++count;
      text += c;
      console.WriteText(keystroke);
      if (count == place.width) return;
    } else if (c == platform::kBackspaceChar) {
      if (count > 0) {
        const int row = console.CursorRow();
        const int column = console.CursorColumn();
        text.pop_back();
        console.MoveCursor(row, column - 1);
        console.WriteText(" ");
        console.MoveCursor(row, column - 1);
        --count;
      }
    } else if (c == platform::kEscChar) {
      status = "on";
      return;
    } else if (c == platform::kEnterChar) {
      return;
    } else if (!ignores(c)) {
      console.Beep();
    }
  }
}

}  // namespace

FieldPlace FieldPlaceOf(std::string_view key) {
  for (const KeyedPlace& entry : kPlaces) {
    if (entry.key == key) return entry.place;
  }
  throw std::logic_error("no card field has the key " + std::string(key));
}

void EditTextField(console::Console& console, std::string& text, std::string_view key, std::string& status) {
  EditField(console, text, key, status, IsTextCharacter,
            [](char c) { return c == platform::kTabChar || c == kCtrlC; });
}

void EditDigitsField(console::Console& console, std::string& text, std::string_view key,
                     std::string& status) {
  EditField(console, text, key, status, IsDigitCharacter, [](char) { return false; });
  // A telephone number needs an area code of three digits; anything less is marked unknown.
  if (key == "area" && status != "on" && status != "area" && !IsAreaCode(text)) {
    text = kUnknownArea;
    const FieldPlace place = FieldPlaceOf(key);
    console.MoveCursor(place.row, place.column);
    console.WriteLine(text);
  }
}

}  // namespace records
