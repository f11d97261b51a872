// The 174-byte address record of address.dat: eleven fixed-width text fields.
#include "records/address_record.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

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

// The fields lie in memory exactly as in the file, so a whole record decodes with one copy.
static_assert(std::is_trivially_copyable_v<AddressRecord> && sizeof(AddressRecord) == kRecordLength);
static_assert(offsetof(AddressRecord, address) == kAddress.offset &&
              offsetof(AddressRecord, city) == kCity.offset &&
              offsetof(AddressRecord, state) == kState.offset &&
              offsetof(AddressRecord, zip) == kZip.offset && offsetof(AddressRecord, area) == kArea.offset &&
              offsetof(AddressRecord, prenum) == kPrenum.offset &&
              offsetof(AddressRecord, phone) == kPhone.offset &&
              offsetof(AddressRecord, relation) == kRelation.offset &&
              offsetof(AddressRecord, comment) == kComment.offset &&
              offsetof(AddressRecord, date) == kDate.offset);

}  // namespace

std::string EncodeRecord(const AddressRecord& record) {
  return std::string(reinterpret_cast<const char*>(&record), kRecordLength);
}

AddressRecord DecodeRecord(std::string_view bytes) {
  AddressRecord record;
  DecodeRecordInto(bytes, record);
  return record;
}

void DecodeRecordInto(std::string_view bytes, AddressRecord& record) {
  if (bytes.size() >= kRecordLength) {
    std::memcpy(&record, bytes.data(), kRecordLength);
    return;
  }
  record = AddressRecord{};  // all blanks, for the bytes a short text lacks
  if (!bytes.empty()) std::memcpy(&record, bytes.data(), bytes.size());
}

std::string StoredText(std::string_view typed) {
  std::string text(typed.substr(std::min(typed.find_first_not_of(' '), typed.size())));
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace records
