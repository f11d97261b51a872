// The browse of a search's hits, card by card, and the auto-dial of the card on screen (F10).
#pragma once

#include "console/console.h"
#include "modem/modem_port.h"
#include "records/address_file.h"
#include "records/address_record.h"
#include "search/search_state.h"

namespace search {

enum class BrowseStep { kNextCard, kLeave };

// Shows hits 1 to hitCount on the search card with their place in the list, from the open
// address.dat, until the last card or Esc.
void BrowseHits(console::Console& console, records::RecordState& state, const SearchState& hits,
                modem::ModemState& modem);

// Shows the two prompt lines and waits for a key: Esc leaves the browse, F10 dials the card and
// waits again, any other key asks for the next card.
BrowseStep WaitNextOrDial(console::Console& console, const records::AddressRecord& shown,
                          modem::ModemState& modem);

// Dials the exchange prefix and line number of the card through the port in com.dat, then tells
// the user to pick up the phone. A missing or empty com.dat is fatal before "DIALING..." shows.
void DialShownCard(console::Console& console, const records::AddressRecord& shown, modem::ModemState& modem);

}  // namespace search
