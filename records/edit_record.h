// ADDRESS, Edit Record: a record fetched by its number, walked field by field, rewritten in place.
#pragma once

#include "console/console.h"
#include "records/address_file.h"

namespace records {

// Asks for a record number, loads that record onto the edit card, lets the user walk its fields
// (Esc steps back one field, Enter keeps a value) and rewrites it in place on confirmation.
void EditRecord(console::Console& console, RecordState& state);

}  // namespace records
