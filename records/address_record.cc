// The 174-byte address record of address.dat: eleven fixed-width text fields.
#include "records/address_record.h"

#include <algorithm>

namespace records {
namespace {

// Applies f(field, layout) to every field in layout order.
template <typename Record, typename F>
void ForEachField(Record& r, F f) {
  f(r.payee, kPayee);
  f(r.address, kAddress);
  f(r.city, kCity);
  f(r.state, kState);
  f(r.zip, kZip);
  f(r.area, kArea);
  f(r.prenum, kPrenum);
  f(r.phone, kPhone);
  f(r.relation, kRelation);
  f(r.comment, kComment);
  f(r.date, kDate);
}

}  // namespace

std::string EncodeRecord(const AddressRecord& record) {
  std::string bytes(kRecordLength, ' ');
  ForEachField(record, [&](const auto& field, FieldLayout layout) {
    bytes.replace(layout.offset, layout.width, field.view());
  });
  return bytes;
}

AddressRecord DecodeRecord(std::string_view bytes) {
  AddressRecord record;
  ForEachField(record, [&](auto& field, FieldLayout layout) {
    field = layout.offset < bytes.size() ? bytes.substr(layout.offset, layout.width) : std::string_view{};
  });
  return record;
}

std::string StoredText(std::string_view typed) {
  std::string text(typed.substr(std::min(typed.find_first_not_of(' '), typed.size())));
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace records
