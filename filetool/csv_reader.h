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
// address with their countries, home, mobile and work telephones (Google's with the label of
// each), categories and labels, notes and the organisation; the record takes one address and one
// number of them (StoreCard). Other columns are not read; the first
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
  kCountry,
  kWorkCountry,
  kAreaCode,
  kPrefix,
  kLineNumber,
  kTelephone,
  kHomePhone,
  kMobilePhone,
  kWorkPhone,
  kTelephoneLabel,  // the kind of the Phone column with the same number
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
  // For Google's "Phone 2 - Value" and "Phone 2 - Label": 2, which pairs them; 0 for the others.
  std::vector<int> phoneNumbers_;
  bool windows1252Noted_ = false;
  bool hasTelephoneParts_ = false;
  std::vector<std::string> pendingNotes_;
  // The values of the row being read, their room kept from row to row.
  std::vector<std::string> row_;
};

}  // namespace filetool
