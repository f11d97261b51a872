// The records as CSV (RFC 4180): a header row naming the eleven fields, then one row a record.
#include "filetool/csv_writer.h"

#include <array>
#include <cstring>
#include <string_view>

#include "filetool/field_rules.h"
#include "filetool/record_chunks.h"
#include "filetool/text_encoding.h"

namespace filetool {
namespace {

// The eleven fields in record order.
constexpr std::array<records::FieldLayout, 11> kLayouts = {
    records::kPayee,  records::kAddress, records::kCity,     records::kState,   records::kZip, records::kArea,
    records::kPrenum, records::kPhone,   records::kRelation, records::kComment, records::kDate};

bool NeedsQuotes(std::string_view value) {
  return value.find_first_of(",\"\r\n") != std::string_view::npos ||
         (!value.empty() && (value.front() == ' ' || value.back() == ' '));
}

bool IsFormulaStart(char c) { return c == '=' || c == '+' || c == '-' || c == '@'; }

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* PutValue(char* out, std::string_view value) {
  if (!NeedsQuotes(value)) return Put(out, value);
  *out++ = '"';
  for (const char c : value) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

// How a field that can be read a chunk past its end is written: as it stands, when it is
// printable ASCII (each byte its own glyph) without a double quote; in quotes, when it also holds
// a comma or starts with a blank; else (kConverted) through its UTF-8.
enum class FieldForm { kPlain, kQuoted, kConverted };
FieldForm FormOf(std::string_view field) {
#if defined(__SSE2__)
  bool comma = false;
  for (std::size_t at = 0; at < field.size(); at += kChunk) {
    const __m128i chunk = LoadChunk(field.data() + at);
    const unsigned counted = LowBits(std::min(kChunk, field.size() - at));
    if ((PrintableBits(chunk) & counted) != counted || (BitsOf(chunk, '"', '"', '"') & counted) != 0) {
      return FieldForm::kConverted;
    }
    comma = comma || (BitsOf(chunk, ',', ',', ',') & counted) != 0;
  }
#else
  bool comma = false;
  for (const char c : field) {
    if (c < 0x20 || c > 0x7E || c == '"') return FieldForm::kConverted;
    comma = comma || c == ',';
  }
#endif
  return comma || field.front() == ' ' ? FieldForm::kQuoted : FieldForm::kPlain;
}

}  // namespace

std::string CsvHeader() {
  std::string row(kMostCsvRowBytes, '\0');
  char* out = row.data();
  for (const FieldInfo& field : kFields) {
    if (out != row.data()) *out++ = ',';
    out = PutValue(out, field.name);
  }
  row.resize(static_cast<std::size_t>(Put(out, "\r\n") - row.data()));
  return row;
}

std::string CsvRowOf(const records::AddressRecord& record, bool guardFormulas) {
  std::string row(kMostCsvRowBytes, '\0');
  std::string scratch;
  row.resize(static_cast<std::size_t>(WriteCsvRow(row.data(), record, guardFormulas, scratch) - row.data()));
  return row;
}

char* WriteCsvRow(char* out, const records::AddressRecord& record, bool guardFormulas, std::string& scratch) {
  const PaddedRecord fields(record);
  for (std::size_t i = 0; i < kLayouts.size(); ++i) {
    if (i > 0) *out++ = ',';
    const std::string_view field = fields.Field(kLayouts[i]);
    if (field.empty()) continue;
    const bool guarded = guardFormulas && IsFormulaStart(field.front());
    if (const FieldForm form = FormOf(field); form != FieldForm::kConverted) {
      const bool quoted = form == FieldForm::kQuoted;
      if (quoted) *out++ = '"';
      if (guarded) *out++ = '\'';
      out = PutPadded(out, field);
      if (quoted) *out++ = '"';
      continue;
    }
    scratch.clear();
    if (guarded) scratch.push_back('\'');
    AppendCp437AsUtf8(scratch, field);
    out = PutValue(out, scratch);
  }
  return Put(out, "\r\n");
}

}  // namespace filetool
