// The PRINT menu's printouts: the full listing, the name-and-telephone list and the mailing labels.
#pragma once

#include "console/console.h"
#include "records/address_file.h"

namespace print {

// Every record of address.dat in four lines, nine records a page, under a dated heading.
void PrintFullListing(console::Console& console, records::RecordState& state);

// One line of name and telephone number a record, 57 on the first page and 59 on every later one.
void PrintPhoneList(console::Console& console, records::RecordState& state);

// Which records get a label: all of them, or those whose relation is exactly FRIEND or BUSINESS.
enum class LabelFilter { kAll, kFriends, kBusiness };

// Six lines a label at column 26 and nothing else, so continuous label stock keeps its alignment.
// The file stays open for the top of the main loop to close.
void PrintLabels(console::Console& console, records::RecordState& state, LabelFilter filter);

}  // namespace print
