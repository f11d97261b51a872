// The records as vCard cards: 4.0 (RFC 6350) for phones and mail clients, 3.0 for older readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "filetool/card.h"
#include "records/address_record.h"

namespace filetool {

enum class VcardVersion { k3, k4 };

// The property that carries the record number, so that a card sent round keeps it.
inline constexpr std::string_view kRecordProperty = "X-MAPLECARDS-RECORD";
// The three telephone fields exactly ("area;prefix;line"), on a card whose TEL cannot say them:
// a prefix without a line number, a short area code, an area code alone.
inline constexpr std::string_view kTelephoneProperty = "X-MAPLECARDS-TELEPHONE";

// One card: FN, N (the last word the family name, the rest the given names; "SMITH, BOB" family
// name first), ADR and TEL (home for a friend, work for a business card), CATEGORIES, NOTE, REV,
// UID and the record number, lines folded at 75 bytes and ended by CRLF. Empty fields give no
// property, except FN and N, which every card must have.
std::string VcardOf(const records::AddressRecord& record, std::int64_t recordNumber, std::string_view uid,
                    VcardVersion version);

// The same cards written straight into a buffer, for an export of many: the writer keeps the
// text it folds lines in from card to card, so that a card costs no allocation of its own.
class VcardWriter {
 public:
  explicit VcardWriter(VcardVersion version) : version_(version) {}
  // The card written at `out`, which has room for MostBytes(uid); returns its end.
  char* Write(char* out, const records::AddressRecord& record, std::int64_t recordNumber,
              std::string_view uid);
  // The most bytes a card with this UID can take.
  static std::size_t MostBytes(std::string_view uid);

 private:
  VcardVersion version_;
  std::string scratch_;
  std::string checkedDate_;
  bool checkedDateIsDate_ = false;
};

// The telephone fields as they stand in the record, padding trimmed, in UTF-8.
TelephoneParts TelephonePartsOf(const records::AddressRecord& record);

// The TEL value written for the telephone fields, without "tel:" and before escaping; empty when
// there is no number.
// `exact` says whether splitting that value gives the same fields back.
std::string TelephoneText(const TelephoneParts& parts, bool& exact);

}  // namespace filetool
