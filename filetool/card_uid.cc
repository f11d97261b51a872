// Content UIDs: XXH3-128 of the record, seeded with its occurrence, written as a UUID.
#include "filetool/card_uid.h"

#include <xxhash.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>
#include <utility>

namespace filetool {
namespace {

// The 16 bytes as 32 lower-case hex digits. With SSE2 (every x86-64) all at once: each nibble
// n becomes '0' + n, and 39 more from 10 on, which is 'a' + n - 10.
void PutHex(char* out, const unsigned char* bytes) {
#if defined(__SSE2__)
  const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const auto digits = [](__m128i n) {
    return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')),
                        _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8(39)));
  };
  const __m128i high = digits(_mm_and_si128(_mm_srli_epi16(in, 4), nibble));
  const __m128i low = digits(_mm_and_si128(in, nibble));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(high, low));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(high, low));
#else
  constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 0xF];
  }
#endif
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
  XXH128_canonical_t canonical;
  XXH128_canonicalFromHash(&canonical, hash);
  unsigned char* const bytes = canonical.digest;
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x80);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  char hex[32];
  PutHex(hex, bytes);
  std::memcpy(out, hex, 8);
  out[8] = '-';
  std::memcpy(out + 9, hex + 8, 4);
  out[13] = '-';
  std::memcpy(out + 14, hex + 12, 4);
  out[18] = '-';
  std::memcpy(out + 19, hex + 16, 4);
  out[23] = '-';
  std::memcpy(out + 24, hex + 20, 12);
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
