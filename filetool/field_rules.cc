// The content rules of a stored record: what each field may hold when the add command stored it.
#include "filetool/field_rules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace filetool {
namespace {

constexpr std::string_view kEditorPunctuation = ";,.?()!@#$%&*-+=/:";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsEditorCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == ' ' ||
         (c != '\0' && kEditorPunctuation.find(c) != std::string_view::npos);
}

bool IsDigitsValue(std::string_view field) {
  const std::size_t digits = std::min(field.find_first_not_of("0123456789"), field.size());
  return field.find_first_not_of(' ', digits) == std::string_view::npos;
}

bool IsDateText(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (const std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!IsDigit(text[i])) return false;
  }
  const auto number = [&](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const std::chrono::year_month_day day{std::chrono::year{number(6, 4)},
                                        std::chrono::month{static_cast<unsigned>(number(0, 2))},
                                        std::chrono::day{static_cast<unsigned>(number(3, 2))}};
  return day.ok();
}

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text;
}

bool IsBlankRecord(const records::AddressRecord& record) {
  const auto blank = [](std::string_view field) { return TrimPadding(field).empty(); };
  return blank(record.payee) && blank(record.address) && blank(record.city) && blank(record.state) &&
         blank(record.comment);
}

std::string_view TrimPadding(std::string_view field) {
  const std::size_t last = field.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : field.substr(0, last + 1);
}

std::array<std::string_view, 11> FieldsOf(const records::AddressRecord& record) {
  return {record.payee,  record.address, record.city,     record.state,   record.zip, record.area,
          record.prenum, record.phone,   record.relation, record.comment, record.date};
}

}  // namespace filetool
