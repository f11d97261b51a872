// Cards from CSV files (RFC 4180): this program's own export, and other address books by their
// column names.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "filetool/card.h"

namespace filetool {

// The first row names the columns. Besides this program's own names (Name, Street, City, State,
// Zip, Area Code, Prefix, Line Number, Relationship, Comment, Date) it knows the usual names of
// other address books: First/Given Name and Last/Family Name, Address, Region, Postal Code,
// Phone or Telephone for a whole number, Categories, Notes, and these with "Home " before them.
// Other columns are not read; the first card's messages name them. Blank rows are passed over.
// What a column of the header holds.
enum class CsvColumn {
  kUnread,
  kName,
  kGivenName,
  kFamilyName,
  kStreet,
  kCity,
  kState,
  kZip,
  kAreaCode,
  kPrefix,
  kLineNumber,
  kTelephone,
  kRelationship,
  kComment,
  kDate,
};

class CsvReader : public CardReader {
 public:
  explicit CsvReader(std::istream& in) : in_(in) {}
  std::optional<Card> Next() override;

 private:
  // The next row's values and the line it starts on; false at the end.
  bool NextRow(std::vector<std::string>& row, std::size_t& lineNumber);
  void ReadHeader();

  std::istream& in_;
  std::size_t linesRead_ = 0;
  bool headerRead_ = false;
  std::vector<CsvColumn> columns_;
  bool hasTelephoneParts_ = false;
  std::vector<std::string> pendingNotes_;
};

}  // namespace filetool
