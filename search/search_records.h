// The SEARCH command: asks for a text, scans address.dat for it and browses the hits.
#pragma once

#include "console/console.h"
#include "modem/modem_port.h"
#include "records/address_file.h"
#include "search/search_state.h"

namespace search {

// Runs SEARCH item 2 to 7 (a field search) or 10 or 11 (Friend, Business). Esc or an empty entry
// ends it before the file is opened; otherwise the hits are counted on screen and browsed.
// Control then goes to the top of the main loop, which closes the file.
void SearchRecords(console::Console& console, records::RecordState& state, SearchState& hits,
                   modem::ModemState& modem, int item);

}  // namespace search
