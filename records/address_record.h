// The 174-byte address record of address.dat: eleven fixed-width text fields.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace records {

inline constexpr std::size_t kRecordLength = 174;

// Field widths and offsets of the record layout.
struct FieldLayout {
  std::size_t offset;
  std::size_t width;
};
inline constexpr FieldLayout kPayee{0, 35};
inline constexpr FieldLayout kAddress{35, 25};
inline constexpr FieldLayout kCity{60, 14};
inline constexpr FieldLayout kState{74, 2};
inline constexpr FieldLayout kZip{76, 5};
inline constexpr FieldLayout kArea{81, 3};
inline constexpr FieldLayout kPrenum{84, 3};
inline constexpr FieldLayout kPhone{87, 4};
inline constexpr FieldLayout kRelation{91, 8};
inline constexpr FieldLayout kComment{99, 65};
inline constexpr FieldLayout kDate{164, 10};

inline constexpr std::string_view kFriend = "FRIEND  ";
inline constexpr std::string_view kBusiness = "BUSINESS";

// A field of fixed width: assigning copies from the left, pads with blanks or cuts at the width;
// reading yields the full width, trailing blanks included.
template <std::size_t Width>
class FixedField {
 public:
  FixedField() { bytes_.fill(' '); }
  FixedField(std::string_view text) { *this = text; }  // NOLINT: assigning text is the point
  FixedField& operator=(std::string_view text) {
    bytes_.fill(' ');
    text.substr(0, Width).copy(bytes_.data(), Width);
    return *this;
  }
  std::string_view view() const { return {bytes_.data(), Width}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT
  static constexpr std::size_t width() { return Width; }
  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }
  friend bool operator==(const FixedField&, const FixedField&) = default;

 private:
  std::array<char, Width> bytes_;
};

struct AddressRecord {
  FixedField<35> payee;
  FixedField<25> address;
  FixedField<14> city;
  FixedField<2> state;
  FixedField<5> zip;
  FixedField<3> area;
  FixedField<3> prenum;
  FixedField<4> phone;
  FixedField<8> relation;
  FixedField<65> comment;
  FixedField<10> date;

  friend bool operator==(const AddressRecord&, const AddressRecord&) = default;
};

// The record's on-disk bytes, and back. Decoding a shorter text pads the missing bytes with blanks.
std::string EncodeRecord(const AddressRecord& record);
AddressRecord DecodeRecord(std::string_view bytes);
// The same into a record in place: a scan decodes every record of the file, and a decoded
// temporary copied over the record cost it more than the read itself.
void DecodeRecordInto(std::string_view bytes, AddressRecord& record);

// A typed text as a text field stores it: leading blanks removed, the letters a to z upper-cased.
std::string StoredText(std::string_view typed);

}  // namespace records
