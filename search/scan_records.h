// The scan of address.dat: one pass over every record, collecting the hits with a running count.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "records/address_file.h"
#include "records/address_record.h"
#include "search/search_state.h"

namespace search {

// What each record is tested for: its field contains the text at any position (trailing blanks
// of the field included, case-sensitive), or, for a relationship, equals it.
struct RecordTest {
  records::FieldLayout field;
  std::string text;
  bool wholeField = false;
};

// `record` is the record's stored form, all kRecordLength bytes of it.
bool Matches(const RecordTest& test, std::string_view record);

// Opens address.dat for reading, tests records 1 to recordCount in order and stores the hits in
// hitList from index 1; when the scan ends with hits, "RECORDS FOUND:" and their count are written
// at row 12, column 25 in light red. Closes the file when done.
void ScanRecords(console::Console& console, records::RecordState& state, SearchState& hits,
                 const RecordTest& test);

}  // namespace search
