// The browse of a search's hits, card by card, and the auto-dial of the card on screen (F10).
#pragma once

#include <optional>
#include <string>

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
// waits again, any other key asks for the next card. After a dial that went wrong, what went
// wrong stands in the message row in place of the first prompt line until the next key.
BrowseStep WaitNextOrDial(console::Console& console, const records::AddressRecord& shown,
                          modem::ModemState& modem);

// Dials the card, then tells the user to pick up the phone. With a dialler program set, the
// program gets the card's number as a tel: URI (com.dat is not needed); else the exchange prefix
// and line number go to the modem through the port in com.dat, and a missing or empty com.dat is
// fatal before "DIALING..." shows. Returns the message of a dialler that could not be started or
// ended with a failure, which the sequence then stops at.
std::optional<std::string> DialShownCard(console::Console& console, const records::AddressRecord& shown,
                                         modem::ModemState& modem);

}  // namespace search
