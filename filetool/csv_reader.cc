// Cards from CSV files (RFC 4180): this program's own export, and other address books by their
// column names.
#include "filetool/csv_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "filetool/diagnostics.h"
#include "filetool/plain_text.h"
#include "filetool/text_encoding.h"

namespace filetool {
namespace {

// Turns a CSV stream into cards, one for each call of Next. The first call reads the header, which
// fixes the kind of each column, and later rows are matched to it by position. NextRow splits the
// raw characters into values and counts lines, and ToUtf8 converts the values before they are
// used. Next then picks what fits the single name, address and number of a card and lists
// telephone columns and further values it passes over as not stored. Notes wait in pendingNotes_
// until a card can carry them, while broken quoting, an overlong row or a header without a known
// column throws ToolError.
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
    ColumnName{"country", CsvColumn::kCountry},
    // Thunderbird.
    ColumnName{"home address 2", CsvColumn::kStreet2},
    ColumnName{"home zipcode", CsvColumn::kZip},
    ColumnName{"home country", CsvColumn::kCountry},
    ColumnName{"work address", CsvColumn::kWorkStreet},
    ColumnName{"work address 2", CsvColumn::kWorkStreet2},
    ColumnName{"work city", CsvColumn::kWorkCity},
    ColumnName{"work state", CsvColumn::kWorkState},
    ColumnName{"work zipcode", CsvColumn::kWorkZip},
    ColumnName{"work country", CsvColumn::kWorkCountry},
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
    ColumnName{"business country/region", CsvColumn::kWorkCountry},
    ColumnName{"home country/region", CsvColumn::kCountry},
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
    ColumnName{"address 1 - country", CsvColumn::kCountry},
};

// Google's numbered telephone columns, "Phone 1 - Value" and its "Phone 1 - Label" (or, in older
// exports, "Phone 1 - Type"): the column and its number, 0 for any other name.
std::pair<CsvColumn, int> PhoneColumn(std::string_view name) {
  constexpr std::string_view kPhone = "phone ";
  if (!name.starts_with(kPhone)) return {CsvColumn::kUnread, 0};
  int number = 0;
  const char* const end = name.data() + name.size();
  const auto [rest, error] = std::from_chars(name.data() + kPhone.size(), end, number);
  if (error != std::errc() || number <= 0) return {CsvColumn::kUnread, 0};
  const std::string_view kind(rest, static_cast<std::size_t>(end - rest));
  if (kind == " - value") return {CsvColumn::kTelephone, number};
  if (kind == " - label" || kind == " - type") return {CsvColumn::kTelephoneLabel, number};
  return {CsvColumn::kUnread, 0};
}

CsvColumn ColumnNamed(std::string_view header) {
  const std::string name = Lower(Trimmed(header));
  for (const ColumnName& known : kColumnNames) {
    if (known.name == name) return known.column;
  }
  return PhoneColumn(name).first;
}

// A Google label as types: "Mobile", "Work Fax", "* Home" (the star marks the primary number).
void ReadLabel(std::string_view label, CardTelephone& telephone) {
  label = Trimmed(label);
  if (label.starts_with("* ")) telephone.preference = 1;
  const std::string words = Lower(label);
  const auto has = [&](std::string_view word) { return words.find(word) != std::string::npos; };
  telephone.types = {has("home"), has("work"), has("mobile") || has("cell"), has("fax") || has("pager")};
}

// Google Contacts writes several values of one column as "a ::: b"; the first is taken.
std::string_view FirstValue(std::string_view value, bool& more) {
  // The spaces belong to the separator: "a ::: b" gives "a" and sets `more`, while "a:::b" stays
  // whole. The result points into `value` and must not outlive it.
  const std::size_t separator = value.find(" ::: ");
  more = separator != std::string_view::npos;
  return more ? value.substr(0, separator) : value;
}

// Passes over a byte order mark, as spreadsheets put before UTF-8; returns the bytes taken when
// they only began like one.
std::string SkipByteOrderMark(std::streambuf& buffer) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  std::string taken;
  // sgetc only looks, so a byte that does not match stays in the buffer for NextRow. It returns
  // bytes as 0 to 255, hence the cast: where char is signed, the bytes of the mark are negative
  // and would never compare equal.
  while (taken.size() < kMark.size() && buffer.sgetc() == static_cast<unsigned char>(kMark[taken.size()])) {
    taken.push_back(static_cast<char>(buffer.sbumpc()));
  }
  return taken.size() == kMark.size() ? std::string() : taken;
}

// An empty line is read as one empty value. A row of commas such as ",," has three values, so it
// is not blank and does become a card.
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
    phoneNumbers_.push_back(PhoneColumn(Lower(Trimmed(name))).second);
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
  std::vector<std::size_t> labels;
  for (std::size_t i = 0; i < row.size() && i < columns_.size(); ++i) {
    const CsvColumn column = columns_[i];
    if (column == CsvColumn::kUnread || Trimmed(row[i]).empty()) continue;
    bool more = false;
    const std::string_view first = column == CsvColumn::kRelationship ? row[i] : FirstValue(row[i], more);
    if (more) card.unstored.push_back("more values of " + QuoteInput(columnNames_[i]));
    const bool telephone = column == CsvColumn::kTelephone || column == CsvColumn::kHomePhone ||
                           column == CsvColumn::kMobilePhone || column == CsvColumn::kWorkPhone;
    if (telephone) telephones.push_back(i);
    if (column == CsvColumn::kTelephoneLabel) labels.push_back(i);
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
  // The home address and the work address, each where it has a value; `c` are its columns:
  // street, second street, city, state, zip, country.
  const auto address = [&](const std::array<CsvColumn, 6>& c, bool work) {
    CardAddress kept;
    kept.street = JoinNonBlank({at(c[0]), at(c[1])}, ", ");
    kept.city = at(c[2]);
    kept.state = at(c[3]);
    kept.zip = at(c[4]);
    kept.country = at(c[5]);
    const auto given =
        std::find_if(c.begin(), c.end(), [&](CsvColumn column) { return !at(column).empty(); });
    if (given == c.end()) return;
    kept.types.home = !work;
    kept.types.work = work;
    kept.reportedAs = QuoteInput(columnNames_[from[static_cast<std::size_t>(*given)]]);
    card.addresses.push_back(std::move(kept));
  };
  address({CsvColumn::kStreet, CsvColumn::kStreet2, CsvColumn::kCity, CsvColumn::kState, CsvColumn::kZip,
           CsvColumn::kCountry},
          false);
  address({CsvColumn::kWorkStreet, CsvColumn::kWorkStreet2, CsvColumn::kWorkCity, CsvColumn::kWorkState,
           CsvColumn::kWorkZip, CsvColumn::kWorkCountry},
          true);
  card.relation = at(CsvColumn::kRelationship);
  card.comment = at(CsvColumn::kComment);
  card.date = at(CsvColumn::kDate);
  card.organisation = at(CsvColumn::kOrganisation);
  if (!card.organisation.empty()) {
    card.organisationSource =
        QuoteInput(columnNames_[from[static_cast<std::size_t>(CsvColumn::kOrganisation)]]);
  }

  // Every number, typed by its column or by the label of the same number.
  for (const std::size_t i : telephones) {
    bool more = false;
    CardTelephone telephone;
    telephone.number = FirstValue(row[i], more);
    telephone.reportedAs = QuoteInput(columnNames_[i]);
    telephone.types.home = columns_[i] == CsvColumn::kHomePhone;
    telephone.types.work = columns_[i] == CsvColumn::kWorkPhone;
    telephone.types.cell = columns_[i] == CsvColumn::kMobilePhone;
    for (const std::size_t label : labels) {
      if (phoneNumbers_[label] == phoneNumbers_[i] && phoneNumbers_[i] != 0) {
        ReadLabel(FirstValue(row[label], more), telephone);
      }
    }
    card.telephones.push_back(std::move(telephone));
  }

  TelephoneParts parts{std::string(at(CsvColumn::kAreaCode)), std::string(at(CsvColumn::kPrefix)),
                       std::string(at(CsvColumn::kLineNumber))};
  const bool partsGiven =
      !Trimmed(parts.area).empty() || !Trimmed(parts.prenum).empty() || !Trimmed(parts.phone).empty();
  if (hasTelephoneParts_ && (partsGiven || card.telephones.empty())) {
    card.telephoneParts = std::move(parts);
  }
  return card;
}

}  // namespace filetool
