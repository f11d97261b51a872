// The UID a record's card carries: the same for the same record in every export of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace filetool {

// A UID's length: a UUID, 8-4-4-4-12 lower-case hex.
inline constexpr std::size_t kUidLength = 36;

// A UID made from the record's 174 bytes and how many identical records come before it in the
// file (0 for the first), so that two identical records still get two cards: XXH3-128 of the
// bytes, seeded with the occurrence, written as a UUID (8-4-4-4-12 lower-case hex, the hash's
// canonical bytes with the version and variant bits set), which is also a safe file name.
std::string ContentUid(std::string_view recordBytes, int occurrence);

// ContentUid for each record of a file, in order, counting the identical ones.
std::vector<std::string> ContentUids(const std::vector<std::string_view>& records);

// The same UIDs in steps, for a caller that writes them without a string each: the hash of each
// record's bytes (its UID's hash when it is the first of its kind), then the UID of a record at
// its occurrence.
struct RecordHash {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};
void HashRecords(const std::string_view* records, std::size_t count, RecordHash* hashes);
// Writes the kUidLength characters of the UID of `record`, whose HashRecords hash is `hash`, to `out`.
void WriteUid(std::string_view record, const RecordHash& hash, int occurrence, char* out);

// How many records identical to each record came before it (0 the first time it is met), for the
// records of a file in order, in a pass of their own: the table's probes are random and it is
// larger than the first caches, and in a short loop the processor overlaps the probes of several
// records.
std::vector<int> OccurrencesOf(const std::string_view* records, const RecordHash* hashes, std::size_t count);

}  // namespace filetool
