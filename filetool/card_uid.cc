// Content UIDs: XXH3-128 of the record, seeded with its occurrence, written as a UUID.
#include "filetool/card_uid.h"

#include <xxhash.h>

#include <array>
#include <bit>
#include <cstring>

namespace filetool {
namespace {

// Each byte as its two lower-case hex digits: one lookup for two digits.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  constexpr char kHex[] = "0123456789abcdef";
  std::array<std::array<char, 2>, 256> pairs{};
  for (std::size_t byte = 0; byte < pairs.size(); ++byte) pairs[byte] = {kHex[byte >> 4], kHex[byte & 0xF]};
  return pairs;
}();

// The low `bytes` bytes of the value in hex, the most significant first.
char* PutHex(char* out, std::uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8, out += 2) {
    std::memcpy(out, kHexPairs[(value >> shift) & 0xFF].data(), 2);
  }
  return out;
}

// The seed is the occurrence as a 64-bit number (the sync gives negative ones to UIDs it must
// make anew), so that the first of a kind, seeded with 0, has the plain hash of its bytes.
RecordHash Hash(std::string_view bytes, int occurrence) {
  const XXH128_hash_t hash =
      XXH3_128bits_withSeed(bytes.data(), bytes.size(), static_cast<XXH64_hash_t>(std::int64_t{occurrence}));
  return {hash.high64, hash.low64};
}

// The UUID of the hash: its canonical bytes (the high half first, each half from its most
// significant byte), version 8 (a UUID of the maker's own kind) and the RFC 4122 variant bits.
void PutUid(const RecordHash& hash, char* out) {
  const std::uint64_t high = (hash.high & ~0xF000ULL) | 0x8000ULL;
  const std::uint64_t low = (hash.low & ~(0x3ULL << 62)) | (0x2ULL << 62);
  out = PutHex(out, high >> 32, 4);
  *out++ = '-';
  out = PutHex(out, high >> 16, 2);
  *out++ = '-';
  out = PutHex(out, high, 2);
  *out++ = '-';
  out = PutHex(out, low >> 48, 2);
  *out++ = '-';
  PutHex(out, low, 6);
}

}  // namespace

void HashRecords(const std::string_view* records, std::size_t count, RecordHash* hashes) {
  for (std::size_t i = 0; i < count; ++i) hashes[i] = Hash(records[i], 0);
}

void WriteUid(std::string_view record, const RecordHash& hash, int occurrence, char* out) {
  PutUid(occurrence == 0 ? hash : Hash(record, occurrence), out);
}

std::string ContentUid(std::string_view recordBytes, int occurrence) {
  std::string uid(kUidLength, '\0');
  PutUid(Hash(recordBytes, occurrence), uid.data());
  return uid;
}

std::vector<std::string> ContentUids(const std::vector<std::string_view>& records) {
  std::vector<RecordHash> hashes(records.size());
  HashRecords(records.data(), records.size(), hashes.data());
  const std::vector<int> occurrences = OccurrencesOf(records.data(), hashes.data(), records.size());
  std::vector<std::string> uids;
  uids.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string& uid = uids.emplace_back(kUidLength, '\0');
    WriteUid(records[i], hashes[i], occurrences[i], uid.data());
  }
  return uids;
}

namespace {

// How many records identical to a record came before it, for the records of a file in order.
class Occurrences {
 public:
  Occurrences(const std::string_view* records, std::size_t count);
  // The occurrence of records[index] (0 the first time it is met); `hash` is its RecordHash::high.
  int Next(std::size_t index, std::uint64_t hash);

 private:
  std::size_t FirstSlot(std::uint64_t hash) const { return (hash ^ (hash >> 29)) & (slots_.size() - 1); }

  // Eight bytes a slot, so that the table of a full file stays in the cache.
  struct Slot {
    std::uint32_t tag = 0;    // the hash's high half
    std::uint32_t first = 0;  // 1 + the index of the first record of its kind; 0: a free slot
  };
  const std::string_view* records_;
  std::vector<Slot> slots_;
  std::vector<int> counts_;  // by the first record's index
};

// Open addressing with room for at least half as many records again, so that a probe ends soon.
Occurrences::Occurrences(const std::string_view* records, std::size_t count)
    : records_(records), slots_(std::bit_ceil(count + count / 2 + 1)), counts_(count) {}

int Occurrences::Next(std::size_t index, std::uint64_t hash) {
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t at = FirstSlot(hash);; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.first == 0) {
      slot = {tag, static_cast<std::uint32_t>(index + 1)};
      counts_[index] = 1;
      return 0;
    }
    if (slot.tag == tag && records_[slot.first - 1] == records_[index]) return counts_[slot.first - 1]++;
  }
}

}  // namespace

std::vector<int> OccurrencesOf(const std::string_view* records, const RecordHash* hashes, std::size_t count) {
  Occurrences seen(records, count);
  std::vector<int> occurrences(count);
  for (std::size_t i = 0; i < count; ++i) {
    occurrences[i] = seen.Next(i, hashes[i].high);
  }
  return occurrences;
}

}  // namespace filetool
