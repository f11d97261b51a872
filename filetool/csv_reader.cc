// Cards from CSV files (RFC 4180): this program's own export, and other address books by their
// column names.
#include "filetool/csv_reader.h"

#include <array>
#include <string_view>
#include <utility>

#include "filetool/diagnostics.h"
#include "filetool/plain_text.h"

namespace filetool {
namespace {

constexpr int kEnd = std::char_traits<char>::eof();

struct ColumnName {
  std::string_view name;  // in lower case; the same with "home " before it means the same
  CsvColumn column;
};

constexpr std::array kColumnNames = {
    ColumnName{"name", CsvColumn::kName},
    ColumnName{"full name", CsvColumn::kName},
    ColumnName{"display name", CsvColumn::kName},
    ColumnName{"first name", CsvColumn::kGivenName},
    ColumnName{"given name", CsvColumn::kGivenName},
    ColumnName{"last name", CsvColumn::kFamilyName},
    ColumnName{"family name", CsvColumn::kFamilyName},
    ColumnName{"street", CsvColumn::kStreet},
    ColumnName{"address", CsvColumn::kStreet},
    ColumnName{"city", CsvColumn::kCity},
    ColumnName{"state", CsvColumn::kState},
    ColumnName{"region", CsvColumn::kState},
    ColumnName{"zip", CsvColumn::kZip},
    ColumnName{"zip code", CsvColumn::kZip},
    ColumnName{"zipcode", CsvColumn::kZip},
    ColumnName{"postal code", CsvColumn::kZip},
    ColumnName{"area code", CsvColumn::kAreaCode},
    ColumnName{"prefix", CsvColumn::kPrefix},
    ColumnName{"line number", CsvColumn::kLineNumber},
    ColumnName{"phone", CsvColumn::kTelephone},
    ColumnName{"telephone", CsvColumn::kTelephone},
    ColumnName{"relationship", CsvColumn::kRelationship},
    ColumnName{"categories", CsvColumn::kRelationship},
    ColumnName{"comment", CsvColumn::kComment},
    ColumnName{"notes", CsvColumn::kComment},
    ColumnName{"date", CsvColumn::kDate},
    // As Google Contacts names its columns.
    ColumnName{"address 1 - street", CsvColumn::kStreet},
    ColumnName{"address 1 - city", CsvColumn::kCity},
    ColumnName{"address 1 - region", CsvColumn::kState},
    ColumnName{"address 1 - postal code", CsvColumn::kZip},
    ColumnName{"phone 1 - value", CsvColumn::kTelephone},
    ColumnName{"mobile phone", CsvColumn::kTelephone},
    ColumnName{"business phone", CsvColumn::kTelephone},
};

CsvColumn ColumnNamed(std::string_view header) {
  std::string name = Lower(Trimmed(header));
  if (name.starts_with("home ")) name.erase(0, 5);
  for (const ColumnName& known : kColumnNames) {
    if (known.name == name) return known.column;
  }
  return CsvColumn::kUnread;
}

// Passes over a byte order mark, as spreadsheets put before UTF-8; returns the bytes taken when
// they only began like one.
std::string SkipByteOrderMark(std::streambuf& buffer) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  std::string taken;
  while (taken.size() < kMark.size() && buffer.sgetc() == static_cast<unsigned char>(kMark[taken.size()])) {
    taken.push_back(static_cast<char>(buffer.sbumpc()));
  }
  return taken.size() == kMark.size() ? std::string() : taken;
}

bool IsBlankRow(const std::vector<std::string>& row) { return row.size() == 1 && Trimmed(row[0]).empty(); }

}  // namespace

bool CsvReader::NextRow(std::vector<std::string>& row, std::size_t& lineNumber) {
  std::streambuf& buffer = *in_.rdbuf();
  row.assign(1, linesRead_ == 0 ? SkipByteOrderMark(buffer) : std::string());
  if (buffer.sgetc() == kEnd && row[0].empty()) return false;
  lineNumber = ++linesRead_;
  std::size_t rowLength = 0;
  const auto take = [&](std::string& field, int c) {
    if (++rowLength > kMaxLineLength) throw ToolError(AtLine(lineNumber, "a row longer than 16 MiB"));
    field.push_back(static_cast<char>(c));
  };
  while (true) {
    std::string& field = row.back();
    int c = buffer.sbumpc();
    if (c == '"' && field.empty()) {
      const std::size_t opened = linesRead_;
      while ((c = buffer.sbumpc()) != '"' || buffer.sgetc() == '"') {
        if (c == kEnd) throw ToolError(AtLine(opened, "a quoted value that is never closed"));
        if (c == '"') buffer.sbumpc();  // "" stands for one double quote
        if (c == '\n') ++linesRead_;
        take(field, c);
      }
      c = buffer.sbumpc();
      if (c != ',' && c != '\r' && c != '\n' && c != kEnd) {
        throw ToolError(AtLine(linesRead_, "text after the closing quote of a value"));
      }
    } else {
      while (c != ',' && c != '\r' && c != '\n' && c != kEnd) {
        take(field, c);
        c = buffer.sbumpc();
      }
    }
    if (c != ',') {
      if (c == '\r' && buffer.sgetc() == '\n') buffer.sbumpc();
      return true;
    }
    row.emplace_back();
  }
}

void CsvReader::ReadHeader() {
  headerRead_ = true;
  std::vector<std::string> header;
  std::size_t lineNumber = 0;
  while (NextRow(header, lineNumber) && IsBlankRow(header)) {
  }
  if (header.empty() || IsBlankRow(header)) return;
  std::string unread;
  bool anyKnown = false;
  for (const std::string& name : header) {
    const CsvColumn column = ColumnNamed(name);
    columns_.push_back(column);
    anyKnown = anyKnown || column != CsvColumn::kUnread;
    hasTelephoneParts_ = hasTelephoneParts_ || column == CsvColumn::kAreaCode ||
                         column == CsvColumn::kPrefix || column == CsvColumn::kLineNumber;
    if (column == CsvColumn::kUnread && !Trimmed(name).empty()) {
      unread += (unread.empty() ? "" : ", ") + QuoteInput(name);
    }
  }
  if (!anyKnown) {
    throw ToolError(AtLine(lineNumber,
                           "the first row names no column of an address card (Name, Street, City, "
                           "State, Zip, Area Code, Prefix, Line Number, Relationship, Comment, ...)"));
  }
  if (!unread.empty()) pendingNotes_.push_back(AtLine(lineNumber, "columns not read: " + unread));
}

std::optional<Card> CsvReader::Next() {
  if (!headerRead_) ReadHeader();
  if (columns_.empty()) return std::nullopt;
  std::vector<std::string> row;
  std::size_t lineNumber = 0;
  do {
    if (!NextRow(row, lineNumber)) return std::nullopt;
  } while (IsBlankRow(row));

  Card card;
  card.line = lineNumber;
  card.notes = std::exchange(pendingNotes_, {});
  std::string givenName;
  std::string familyName;
  TelephoneParts parts;
  // Where each kind of column goes, in the order of CsvColumn; the date is not read, as every
  // imported card carries the day of the import. A later column of the same kind fills a value
  // that an earlier one left empty.
  std::string* const targets[] = {
      nullptr,      &card.name,      &givenName,     &familyName,   &card.street,
      &card.city,   &card.state,     &card.zip,      &parts.area,   &parts.prenum,
      &parts.phone, &card.telephone, &card.relation, &card.comment, nullptr,
  };
  static_assert(std::size(targets) == static_cast<std::size_t>(CsvColumn::kDate) + 1);
  for (std::size_t i = 0; i < row.size() && i < columns_.size(); ++i) {
    std::string* const target = targets[static_cast<std::size_t>(columns_[i])];
    if (target != nullptr && target->empty()) *target = std::move(row[i]);
  }
  if (Trimmed(card.name).empty()) {
    card.name = givenName + (givenName.empty() || familyName.empty() ? "" : " ") + familyName;
  }
  const bool partsGiven =
      !Trimmed(parts.area).empty() || !Trimmed(parts.prenum).empty() || !Trimmed(parts.phone).empty();
  if (hasTelephoneParts_ && (partsGiven || Trimmed(card.telephone).empty())) {
    card.telephoneParts = std::move(parts);
  }
  return card;
}

}  // namespace filetool
