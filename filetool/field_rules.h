// The fields of a stored record as this tool names and checks them (the rules themselves are the
// card rules of records/card_rules.h).
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

#include "records/address_record.h"
#include "records/card_rules.h"

namespace filetool {

// The card rules this tool checks and keeps, by the names its code has always used.
using records::IsDateText;
using records::IsDigitsValue;
using records::kMaxRecords;

// Today's local date as MM-DD-YYYY, the date an add stores.
std::string TodayText();
// The day of a broken-down time as MM-DD-YYYY.
std::string DateTextOf(const std::tm& day);

// A record whose every text field is blank: the only way the program lets a user delete a card.
bool IsBlankRecord(const records::AddressRecord& record);
// The same for a record's 174 bytes.
bool IsBlankRecordBytes(std::string_view record);

// A field without the blanks that pad it on the right.
std::string_view TrimPadding(std::string_view field);

// Which editor, or which rule, fills a field.
enum class FieldKind { kText, kDigits, kArea, kRelation, kDate };

struct FieldInfo {
  // The name this tool gives the field in its messages and its CSV header.
  std::string_view name;
  FieldKind kind;
};

// The eleven fields in record order.
inline constexpr std::array<FieldInfo, 11> kFields = {{
    {"Name", FieldKind::kText},
    {"Street", FieldKind::kText},
    {"City", FieldKind::kText},
    {"State", FieldKind::kText},
    {"Zip", FieldKind::kDigits},
    {"Area Code", FieldKind::kArea},
    {"Prefix", FieldKind::kDigits},
    {"Line Number", FieldKind::kDigits},
    {"Relationship", FieldKind::kRelation},
    {"Comment", FieldKind::kText},
    {"Date", FieldKind::kDate},
}};

// The eleven fields of a record in layout order, as views into it.
std::array<std::string_view, 11> FieldsOf(const records::AddressRecord& record);

}  // namespace filetool
