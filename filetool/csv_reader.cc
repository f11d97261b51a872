// Cards from CSV files (RFC 4180): this program's own export, and other address books by their
// column names.
#include "filetool/csv_reader.h"

#include <array>
#include <string_view>
#include <utility>

#include "filetool/card_normaliser.h"
#include "filetool/diagnostics.h"
#include "filetool/plain_text.h"
#include "filetool/text_encoding.h"

namespace filetool {
namespace {

constexpr int kEnd = std::char_traits<char>::eof();

struct ColumnName {
  std::string_view name;  // in lower case
  CsvColumn column;
};

// This program's own names first, then those of Thunderbird, Outlook and Google Contacts.
constexpr std::array kColumnNames = {
    ColumnName{"name", CsvColumn::kName},
    ColumnName{"street", CsvColumn::kStreet},
    ColumnName{"city", CsvColumn::kCity},
    ColumnName{"state", CsvColumn::kState},
    ColumnName{"zip", CsvColumn::kZip},
    ColumnName{"area code", CsvColumn::kAreaCode},
    ColumnName{"prefix", CsvColumn::kPrefix},
    ColumnName{"line number", CsvColumn::kLineNumber},
    ColumnName{"relationship", CsvColumn::kRelationship},
    ColumnName{"comment", CsvColumn::kComment},
    ColumnName{"date", CsvColumn::kDate},
    // Common to many address books.
    ColumnName{"full name", CsvColumn::kName},
    ColumnName{"display name", CsvColumn::kName},
    ColumnName{"first name", CsvColumn::kGivenName},
    ColumnName{"given name", CsvColumn::kGivenName},
    ColumnName{"middle name", CsvColumn::kAdditionalName},
    ColumnName{"additional name", CsvColumn::kAdditionalName},
    ColumnName{"last name", CsvColumn::kFamilyName},
    ColumnName{"family name", CsvColumn::kFamilyName},
    ColumnName{"address", CsvColumn::kStreet},
    ColumnName{"region", CsvColumn::kState},
    ColumnName{"zip code", CsvColumn::kZip},
    ColumnName{"zipcode", CsvColumn::kZip},
    ColumnName{"postal code", CsvColumn::kZip},
    ColumnName{"phone", CsvColumn::kTelephone},
    ColumnName{"telephone", CsvColumn::kTelephone},
    ColumnName{"categories", CsvColumn::kRelationship},
    ColumnName{"notes", CsvColumn::kComment},
    ColumnName{"home street", CsvColumn::kStreet},
    ColumnName{"home address", CsvColumn::kStreet},
    ColumnName{"home city", CsvColumn::kCity},
    ColumnName{"home state", CsvColumn::kState},
    ColumnName{"home region", CsvColumn::kState},
    ColumnName{"home zip", CsvColumn::kZip},
    ColumnName{"home postal code", CsvColumn::kZip},
    ColumnName{"home zip code", CsvColumn::kZip},
    ColumnName{"home phone", CsvColumn::kHomePhone},
    // Thunderbird.
    ColumnName{"home address 2", CsvColumn::kStreet2},
    ColumnName{"home zipcode", CsvColumn::kZip},
    ColumnName{"work address", CsvColumn::kWorkStreet},
    ColumnName{"work address 2", CsvColumn::kWorkStreet2},
    ColumnName{"work city", CsvColumn::kWorkCity},
    ColumnName{"work state", CsvColumn::kWorkState},
    ColumnName{"work zipcode", CsvColumn::kWorkZip},
    ColumnName{"work phone", CsvColumn::kWorkPhone},
    ColumnName{"mobile number", CsvColumn::kMobilePhone},
    ColumnName{"organization", CsvColumn::kOrganisation},
    // Outlook.
    ColumnName{"home street 2", CsvColumn::kStreet2},
    ColumnName{"business street", CsvColumn::kWorkStreet},
    ColumnName{"business street 2", CsvColumn::kWorkStreet2},
    ColumnName{"business city", CsvColumn::kWorkCity},
    ColumnName{"business state", CsvColumn::kWorkState},
    ColumnName{"business postal code", CsvColumn::kWorkZip},
    ColumnName{"business phone", CsvColumn::kWorkPhone},
    ColumnName{"mobile phone", CsvColumn::kMobilePhone},
    ColumnName{"company", CsvColumn::kOrganisation},
    // Google Contacts.
    ColumnName{"organization name", CsvColumn::kOrganisation},
    ColumnName{"labels", CsvColumn::kRelationship},
    ColumnName{"group membership", CsvColumn::kRelationship},
    ColumnName{"address 1 - street", CsvColumn::kStreet},
    ColumnName{"address 1 - city", CsvColumn::kCity},
    ColumnName{"address 1 - region", CsvColumn::kState},
    ColumnName{"address 1 - postal code", CsvColumn::kZip},
    ColumnName{"phone 1 - value", CsvColumn::kTelephone},
    ColumnName{"phone 2 - value", CsvColumn::kTelephone},
    ColumnName{"phone 3 - value", CsvColumn::kTelephone},
};

CsvColumn ColumnNamed(std::string_view header) {
  const std::string name = Lower(Trimmed(header));
  for (const ColumnName& known : kColumnNames) {
    if (known.name == name) return known.column;
  }
  return CsvColumn::kUnread;
}

// Google Contacts writes several values of one column as "a ::: b"; the first is taken.
std::string_view FirstValue(std::string_view value, bool& more) {
  const std::size_t separator = value.find(" ::: ");
  more = separator != std::string_view::npos;
  return more ? value.substr(0, separator) : value;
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

CsvReader::CsvReader(std::istream& in, const CsvReader& header, std::size_t linesBefore)
    : in_(in),
      linesRead_(linesBefore),
      headerRead_(true),
      columns_(header.columns_),
      columnNames_(header.columnNames_),
      hasTelephoneParts_(header.hasTelephoneParts_) {}

bool CsvReader::NextRow(std::vector<std::string>& row, std::size_t& lineNumber) {
  std::streambuf& buffer = *in_.rdbuf();
  // The row's strings are used again row after row, for their room.
  std::size_t fields = 1;
  if (row.empty()) row.emplace_back();
  row[0] = linesRead_ == 0 ? SkipByteOrderMark(buffer) : std::string();
  if (buffer.sgetc() == kEnd && row[0].empty()) {
    row.resize(1);
    return false;
  }
  lineNumber = ++linesRead_;
  std::size_t rowLength = 0;
  const auto take = [&](std::string& field, int c) {
    if (++rowLength > kMaxLineLength) throw ToolError(AtLine(lineNumber, "a row longer than 16 MiB"));
    field.push_back(static_cast<char>(c));
  };
  while (true) {
    std::string& field = row[fields - 1];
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
      row.resize(fields);
      return true;
    }
    if (fields == row.size()) row.emplace_back();
    row[fields++].clear();
  }
}

void CsvReader::ReadHeader() {
  headerRead_ = true;
  std::vector<std::string> header;
  std::size_t lineNumber = 0;
  while (NextRow(header, lineNumber) && IsBlankRow(header)) {
  }
  if (header.empty() || IsBlankRow(header)) return;
  ToUtf8(header, lineNumber);
  columnNames_ = header;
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

void CsvReader::ToUtf8(std::vector<std::string>& row, std::size_t lineNumber) {
  for (std::string& value : row) {
    if (const std::optional<std::string_view> note = Utf8OrWindows1252(value, windows1252Noted_)) {
      pendingNotes_.push_back(AtLine(lineNumber, *note));
    }
  }
}

std::optional<Card> CsvReader::Next() {
  if (!headerRead_) ReadHeader();
  if (columns_.empty()) return std::nullopt;
  std::vector<std::string>& row = row_;
  std::size_t lineNumber = 0;
  do {
    if (!NextRow(row, lineNumber)) return std::nullopt;
  } while (IsBlankRow(row));
  ToUtf8(row, lineNumber);

  Card card;
  card.line = lineNumber;
  card.notes = std::exchange(pendingNotes_, {});
  // The first value of each kind of column that is not empty, and the telephone columns in order.
  constexpr auto kKinds = static_cast<std::size_t>(CsvColumn::kDate) + 1;
  std::array<std::string_view, kKinds> value;
  std::array<std::size_t, kKinds> from{};
  std::vector<std::size_t> telephones;
  for (std::size_t i = 0; i < row.size() && i < columns_.size(); ++i) {
    const CsvColumn column = columns_[i];
    if (column == CsvColumn::kUnread || Trimmed(row[i]).empty()) continue;
    bool more = false;
    const std::string_view first = column == CsvColumn::kRelationship ? row[i] : FirstValue(row[i], more);
    if (more) card.unstored.push_back("more values of " + QuoteInput(columnNames_[i]));
    const bool telephone = column == CsvColumn::kTelephone || column == CsvColumn::kHomePhone ||
                           column == CsvColumn::kMobilePhone || column == CsvColumn::kWorkPhone;
    if (telephone) telephones.push_back(i);
    std::string_view& kept = value[static_cast<std::size_t>(column)];
    if (kept.empty()) {
      kept = first;
      from[static_cast<std::size_t>(column)] = i;
    }
  }
  const auto at = [&value](CsvColumn column) -> std::string_view {
    return value[static_cast<std::size_t>(column)];
  };

  card.name = at(CsvColumn::kName);
  if (Trimmed(card.name).empty()) {
    card.name = JoinNonBlank(
        {at(CsvColumn::kGivenName), at(CsvColumn::kAdditionalName), at(CsvColumn::kFamilyName)}, " ");
  }
  // The home address, or the work address when there is no home address at all.
  const bool home = !JoinNonBlank({at(CsvColumn::kStreet), at(CsvColumn::kStreet2), at(CsvColumn::kCity),
                                   at(CsvColumn::kState), at(CsvColumn::kZip)},
                                  "")
                         .empty();
  const auto pick = [&](CsvColumn homeColumn, CsvColumn workColumn) {
    return at(home ? homeColumn : workColumn);
  };
  card.street = JoinNonBlank(
      {pick(CsvColumn::kStreet, CsvColumn::kWorkStreet), pick(CsvColumn::kStreet2, CsvColumn::kWorkStreet2)},
      ", ");
  card.city = pick(CsvColumn::kCity, CsvColumn::kWorkCity);
  card.state = pick(CsvColumn::kState, CsvColumn::kWorkState);
  card.zip = pick(CsvColumn::kZip, CsvColumn::kWorkZip);
  card.relation = at(CsvColumn::kRelationship);
  card.comment = at(CsvColumn::kComment);
  card.date = at(CsvColumn::kDate);
  card.organisation = at(CsvColumn::kOrganisation);
  if (!card.organisation.empty()) {
    card.organisationSource =
        QuoteInput(columnNames_[from[static_cast<std::size_t>(CsvColumn::kOrganisation)]]);
  }

  // One number: a business card's work number first, anyone else's home number first.
  const bool business = RelationNamed(card.relation) == records::kBusiness;
  const CsvColumn order[] = {business ? CsvColumn::kWorkPhone : CsvColumn::kHomePhone, CsvColumn::kTelephone,
                             CsvColumn::kMobilePhone,
                             business ? CsvColumn::kHomePhone : CsvColumn::kWorkPhone};
  std::optional<std::size_t> chosen;
  for (const CsvColumn column : order) {
    if (!chosen && !at(column).empty()) {
      chosen = from[static_cast<std::size_t>(column)];
      card.telephone = at(column);
    }
  }
  for (const std::size_t i : telephones) {
    if (i != chosen) card.unstored.push_back(QuoteInput(columnNames_[i]));
  }

  TelephoneParts parts{std::string(at(CsvColumn::kAreaCode)), std::string(at(CsvColumn::kPrefix)),
                       std::string(at(CsvColumn::kLineNumber))};
  const bool partsGiven =
      !Trimmed(parts.area).empty() || !Trimmed(parts.prenum).empty() || !Trimmed(parts.phone).empty();
  if (hasTelephoneParts_ && (partsGiven || Trimmed(card.telephone).empty())) {
    card.telephoneParts = std::move(parts);
  }
  return card;
}

}  // namespace filetool
