// The records' FNV-1a hashes sixteen at a time in AVX-512 lanes, for the processors that have it.
#pragma once

#include <cstddef>
#include <string_view>

#include "filetool/card_uid.h"

namespace filetool {

// Whether this processor and its system run HashRecordsAvx512 (never on other architectures).
bool CanHashWithAvx512();

// HashRecords for a processor where CanHashWithAvx512(): the records of full length sixteen at a
// time, the others through HashRecordsPortable.
void HashRecordsAvx512(const std::string_view* records, std::size_t count, RecordHash* hashes);

}  // namespace filetool
