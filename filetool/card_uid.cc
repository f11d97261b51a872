// Content UIDs: XXH3-128 of the record, seeded with its occurrence, written as a UUID.
#include "filetool/card_uid.h"

#include <xxhash.h>

#include <array>
#include <bit>
#include <cstring>
#include <utility>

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

// XXH3-128 seeded with the occurrence as a 64-bit number (the sync gives negative ones to UIDs
// it must make anew), so that the first of a kind, seeded with 0, has the plain hash of its bytes.
XXH128_hash_t Hash(std::string_view bytes, int occurrence) {
  return XXH3_128bits_withSeed(bytes.data(), bytes.size(),
                               static_cast<XXH64_hash_t>(std::int64_t{occurrence}));
}

// The UUID of the hash: its canonical bytes (the high half first, each half from its most
// significant byte), version 8 (a UUID of the maker's own kind) and the RFC 4122 variant bits.
void PutUid(const XXH128_hash_t& hash, char* out) {
  const std::uint64_t high = (hash.high64 & ~0xF000ULL) | 0x8000ULL;
  const std::uint64_t low = (hash.low64 & ~(0x3ULL << 62)) | (0x2ULL << 62);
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

std::string ContentUid(std::string_view recordBytes, int occurrence) {
  std::string uid(kUidLength, '\0');
  PutUid(Hash(recordBytes, occurrence), uid.data());
  return uid;
}

std::vector<std::string> ContentUids(const std::vector<std::string_view>& records) {
  ContentUidCounter counter(records.size());
  std::vector<std::string> uids;
  uids.reserve(records.size());
  for (const std::string_view record : records)
    counter.WriteNext(record, uids.emplace_back(kUidLength, '\0').data());
  return uids;
}

// Open addressing with room for half as many records again, so that a probe ends soon; eight
// bytes a slot, so that the table of a full file stays in the cache.
ContentUidCounter::ContentUidCounter(std::size_t records)
    : slots_(std::bit_ceil(records + records / 2 + 1)) {}

void ContentUidCounter::WriteNext(std::string_view record, char* out) {
  const XXH128_hash_t hash = Hash(record, 0);
  // 0 marks a free slot: the hash 0 counts as 1 (two such records would be told apart anyway).
  const int occurrence = Occurrence(hash.high64 | (hash.high64 == 0 ? 1 : 0));
  PutUid(occurrence == 0 ? hash : Hash(record, occurrence), out);
}

int ContentUidCounter::Occurrence(std::uint64_t key) {
  if (3 * (used_ + 1) > 2 * slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = key & mask;; at = (at + 1) & mask) {
    if (slots_[at] == 0) {
      slots_[at] = key;
      ++used_;
      return 0;
    }
    if (slots_[at] == key) return ++repeats_[key];
  }
}

void ContentUidCounter::Grow() {
  const std::vector<std::uint64_t> old = std::exchange(slots_, std::vector<std::uint64_t>(slots_.size() * 2));
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint64_t key : old) {
    if (key == 0) continue;
    std::size_t at = key & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = key;
  }
}

}  // namespace filetool
