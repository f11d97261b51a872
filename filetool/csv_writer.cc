// The records as CSV (RFC 4180): a header row naming the eleven fields, then one row a record.
#include "filetool/csv_writer.h"

#include "filetool/field_rules.h"
#include "filetool/text_encoding.h"

namespace filetool {
namespace {

void AppendValue(std::string& row, std::string_view value) {
  const bool quoted = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  if (!quoted) {
    row.append(value);
    return;
  }
  row.push_back('"');
  for (const char c : value) {
    if (c == '"') row.push_back('"');
    row.push_back(c);
  }
  row.push_back('"');
}

}  // namespace

std::string CsvHeader() {
  std::string row;
  for (const FieldInfo& field : kFields) {
    if (!row.empty()) row.push_back(',');
    AppendValue(row, field.name);
  }
  return row + "\r\n";
}

std::string CsvRowOf(const records::AddressRecord& record, bool guardFormulas) {
  std::string row;
  bool first = true;
  for (const std::string_view field : FieldsOf(record)) {
    if (!first) row.push_back(',');
    first = false;
    std::string value = Cp437ToUtf8(TrimPadding(field));
    if (guardFormulas && !value.empty() &&
        std::string_view("=+-@").find(value.front()) != std::string_view::npos) {
      value.insert(0, 1, '\'');
    }
    AppendValue(row, value);
  }
  return row + "\r\n";
}

}  // namespace filetool
