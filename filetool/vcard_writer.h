// The records as vCard 4.0 cards (RFC 6350), for phones and mail clients.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/address_record.h"

namespace filetool {

// The property that carries the record number, so that a card sent round keeps it.
inline constexpr std::string_view kRecordProperty = "X-MAPLECARDS-RECORD";

// One card: FN, ADR, TEL, CATEGORIES, NOTE, REV and the record number, lines folded at 75 bytes
// and ended by CRLF. Empty fields give no property, except FN, which every card must have.
std::string VcardOf(const records::AddressRecord& record, std::int64_t recordNumber);

}  // namespace filetool
