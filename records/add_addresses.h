// ADDRESS, Enter New Address: card after card, each confirmed one appended to address.dat.
#pragma once

#include "console/console.h"
#include "records/address_file.h"

namespace records {

// Takes new cards one after the other until a name is left empty, Esc is pressed in a field or a
// card is not confirmed; every confirmed card becomes the file's new last record.
void AddAddresses(console::Console& console, RecordState& state);

}  // namespace records
