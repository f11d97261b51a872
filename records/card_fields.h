// The nine typed fields of the address card in the order the add and edit commands walk them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "records/address_record.h"

namespace records {

struct CardField {
  std::string_view key;  // the editor's field key, which also names the place on the card
  bool isText;           // EditTextField; otherwise EditDigitsField
  std::string_view (*value)(const AddressRecord&);
  void (*assign)(AddressRecord&, std::string_view);
};

template <auto Member>
constexpr CardField MakeCardField(std::string_view key, bool isText) {
  return {key, isText, [](const AddressRecord& r) { return (r.*Member).view(); },
          [](AddressRecord& r, std::string_view text) { r.*Member = text; }};
}

inline constexpr std::array<CardField, 9> kCardFields{
    MakeCardField<&AddressRecord::payee>("payee", true),
    MakeCardField<&AddressRecord::area>("area", false),
    MakeCardField<&AddressRecord::prenum>("prenum", false),
    MakeCardField<&AddressRecord::phone>("phone", false),
    MakeCardField<&AddressRecord::address>("address", true),
    MakeCardField<&AddressRecord::city>("city", true),
    MakeCardField<&AddressRecord::state>("state", true),
    MakeCardField<&AddressRecord::zip>("zip", false),
    MakeCardField<&AddressRecord::comment>("comment", true),
};

// Reads the field with its editor.
void EditCardField(console::Console& console, const CardField& field, std::string& text, std::string& status);

// Stores a typed value: a text field upper-cased without leading blanks and shown again in full
// width at its place in the editor's colour; a digit field as typed (its editor showed it).
void StoreCardField(console::Console& console, AddressRecord& record, const CardField& field,
                    std::string_view text);

}  // namespace records
