// The records as CSV (RFC 4180): a header row naming the eleven fields, then one row a record.
#include "filetool/csv_writer.h"

#include "filetool/field_rules.h"
#include "filetool/text_encoding.h"

namespace filetool {
namespace {

// Builds the header from kFields and each row from FieldsOf, so values stand under their names
// only while both keep the same order. AppendCsvRow trims a field, converts it to UTF-8, guards it
// if asked and leaves the quoting to AppendValue, which must come last.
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
  std::string scratch;
  AppendCsvRow(row, record, guardFormulas, scratch);
  return row;
}

void AppendCsvRow(std::string& out, const records::AddressRecord& record, bool guardFormulas,
                  std::string& scratch) {
  // A flag, because `out` may already hold earlier rows; CsvHeader can test for an empty row since
  // it starts its own.
  bool first = true;
  for (const std::string_view field : FieldsOf(record)) {
    if (!first) out.push_back(',');
    first = false;
    scratch.clear();
    AppendCp437AsUtf8(scratch, TrimPadding(field));
    // Tested after trimming and conversion, so an all-blank field is empty here and front() is not
    // called on it.
    if (guardFormulas && !scratch.empty() &&
        std::string_view("=+-@").find(scratch.front()) != std::string_view::npos) {
      scratch.insert(0, 1, '\'');
    }
    AppendValue(out, scratch);
  }
  out.append("\r\n");
}

}  // namespace filetool
