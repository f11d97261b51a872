// The nine typed fields of the address card in the order the add and edit commands walk them.
#include "records/card_fields.h"

#include "records/field_editors.h"

namespace records {

void EditCardField(console::Console& console, const CardField& field, std::string& text,
                   std::string& status) {
  if (field.isText) {
    EditTextField(console, text, field.key, status);
  } else {
    EditDigitsField(console, text, field.key, status);
  }
}

void StoreCardField(console::Console& console, AddressRecord& record, const CardField& field,
                    std::string_view text) {
  if (!field.isText) {
    field.assign(record, text);
    return;
  }
  field.assign(record, StoredText(text));
  const FieldPlace place = FieldPlaceOf(field.key);
  console.MoveCursor(place.row, place.column);
  console.WriteLine(field.value(record));
}

}  // namespace records
