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
// Zip, Area Code, Prefix, Line Number, Relationship, Comment, Date) it knows the columns of
// Thunderbird, Outlook and Google Contacts (see kColumnNames): names in parts, a home and a work
// address (the work one only when the home one is empty), home, mobile and work telephones,
// categories and labels, notes and the organisation. Other columns are not read; the first
// card's messages name them. Blank rows are passed over. Text that is not UTF-8 is read as
// Windows-1252, as Outlook writes it.
enum class CsvColumn {
  kUnread,
  kName,
  kGivenName,
  kAdditionalName,
  kFamilyName,
  kStreet,
  kStreet2,
  kCity,
  kState,
  kZip,
  kWorkStreet,
  kWorkStreet2,
  kWorkCity,
  kWorkState,
  kWorkZip,
  kAreaCode,
  kPrefix,
  kLineNumber,
  kTelephone,
  kHomePhone,
  kMobilePhone,
  kWorkPhone,
  kRelationship,
  kComment,
  kOrganisation,
  kDate,
};

class CsvReader : public CardReader {
 public:
  explicit CsvReader(std::istream& in) : in_(in) {}
  // A reader of a later part of the same file, which starts between two rows after the header:
  // its columns are those `header` read (a reader of the file's start whose Next() was called),
  // and `linesBefore` lines of the file come before `in`.
  CsvReader(std::istream& in, const CsvReader& header, std::size_t linesBefore);
  std::optional<Card> Next() override;

 private:
  // The next row's values and the line it starts on; false at the end.
  bool NextRow(std::vector<std::string>& row, std::size_t& lineNumber);
  // Values that are not UTF-8 read as Windows-1252, said once a file.
  void ToUtf8(std::vector<std::string>& row, std::size_t lineNumber);
  void ReadHeader();

  std::istream& in_;
  std::size_t linesRead_ = 0;
  bool headerRead_ = false;
  std::vector<CsvColumn> columns_;
  std::vector<std::string> columnNames_;
  bool windows1252Noted_ = false;
  bool hasTelephoneParts_ = false;
  std::vector<std::string> pendingNotes_;
  // The values of the row being read, their room kept from row to row.
  std::vector<std::string> row_;
};

}  // namespace filetool
