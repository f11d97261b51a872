// The fields of a stored record as this tool names and checks them.
#include "filetool/field_rules.h"

#include <ctime>

#include "platform/devices.h"

namespace filetool {

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DateTextOf(local);
}

std::string DateTextOf(const std::tm& day) {
  platform::LocalTime time;
  time.year = day.tm_year + 1900;
  time.month = day.tm_mon + 1;
  time.day = day.tm_mday;
  return platform::DateText(time);
}

bool IsBlankRecord(const records::AddressRecord& record) {
  // From the front: a field that is not blank mostly says so at its first byte.
  const auto blank = [](std::string_view field) {
    return field.find_first_not_of(' ') == std::string_view::npos;
  };
  return blank(record.payee) && blank(record.address) && blank(record.city) && blank(record.state) &&
         blank(record.comment);
}

bool IsBlankRecordBytes(std::string_view record) { return IsBlankRecord(records::DecodeRecord(record)); }

std::string_view TrimPadding(std::string_view field) {
  const std::size_t last = field.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : field.substr(0, last + 1);
}

std::array<std::string_view, 11> FieldsOf(const records::AddressRecord& record) {
  return {record.payee,  record.address, record.city,     record.state,   record.zip, record.area,
          record.prenum, record.phone,   record.relation, record.comment, record.date};
}

}  // namespace filetool
