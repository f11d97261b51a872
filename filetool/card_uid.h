// The UID a record's card carries: the same for the same record in every export of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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

// ContentUid for the records of a file met one after the other in file order, without a string
// each: the counter keeps how many records of each hash it has met. Two records are told apart
// as identical ones are when the first half of their XXH3-128 agrees, which for records that
// differ never happens by chance (the UIDs still differ when it does).
class ContentUidCounter {
 public:
  // For a file of about this many records (the table grows past them).
  explicit ContentUidCounter(std::size_t records);
  // Writes the kUidLength characters of the next record's UID to `out`.
  void WriteNext(std::string_view record, char* out);

 private:
  // How many records of this key came before (0 the first time it is met).
  int Occurrence(std::uint64_t key);
  void Grow();

  std::vector<std::uint64_t> slots_;  // keys by open addressing; 0: a free slot
  std::size_t used_ = 0;
  std::unordered_map<std::uint64_t, int> repeats_;  // keys met more than once: how often since the first
};

}  // namespace filetool
