// The scan of address.dat: one pass over every record, collecting the hits with a running count.
#pragma once

#include "console/console.h"
#include "records/address_file.h"
#include "records/address_record.h"
#include "records/search_rule.h"
#include "search/search_state.h"

namespace search {

// Opens address.dat for reading, tests records 1 to recordCount in order and stores the hits in
// hitList from index 1; when the scan ends with hits, "RECORDS FOUND:" and their count are written
// at row 12, column 25 in light red. Closes the file when done.
void ScanRecords(console::Console& console, records::RecordState& state, SearchState& hits,
                 const records::RecordTest& test);

}  // namespace search
