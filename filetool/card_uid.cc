// Content UIDs: a 128-bit FNV-1a hash of the record and its occurrence, written as a UUID.
#include "filetool/card_uid.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "filetool/fnv_hash.h"
#include "filetool/record_hash_avx512.h"

namespace filetool {
namespace {

// Records hashed at once: FNV-1a is one multiplication after another, so a record alone waits
// on each; several in step keep the multiplier busy.
constexpr std::size_t kGroup = 4;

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

RecordHash HashOne(std::string_view bytes) { return {Fnv1a(bytes), Fnv1a(bytes, kLowHashBasis)}; }

// Named locals rather than arrays, so that the eight states stay in registers.
void HashGroup(const std::string_view* records, RecordHash* hashes) {
  static_assert(kGroup == 4);
  const auto* a = reinterpret_cast<const unsigned char*>(records[0].data());
  const auto* b = reinterpret_cast<const unsigned char*>(records[1].data());
  const auto* c = reinterpret_cast<const unsigned char*>(records[2].data());
  const auto* d = reinterpret_cast<const unsigned char*>(records[3].data());
  std::uint64_t highA = kFnvOffsetBasis, highB = kFnvOffsetBasis, highC = kFnvOffsetBasis,
                highD = kFnvOffsetBasis;
  std::uint64_t lowA = kLowHashBasis, lowB = kLowHashBasis, lowC = kLowHashBasis, lowD = kLowHashBasis;
  const std::size_t size = records[0].size();
  for (std::size_t at = 0; at < size; ++at) {
    highA = (highA ^ a[at]) * kFnvPrime;
    lowA = (lowA ^ a[at]) * kFnvPrime;
    highB = (highB ^ b[at]) * kFnvPrime;
    lowB = (lowB ^ b[at]) * kFnvPrime;
    highC = (highC ^ c[at]) * kFnvPrime;
    lowC = (lowC ^ c[at]) * kFnvPrime;
    highD = (highD ^ d[at]) * kFnvPrime;
    lowD = (lowD ^ d[at]) * kFnvPrime;
  }
  hashes[0] = {highA, lowA};
  hashes[1] = {highB, lowB};
  hashes[2] = {highC, lowC};
  hashes[3] = {highD, lowD};
}

}  // namespace

void HashRecords(const std::string_view* records, std::size_t count, RecordHash* hashes) {
  // Eight records in the lanes of one multiplication, where the processor can.
  if (CanHashWithAvx512()) {
    HashRecordsAvx512(records, count, hashes);
  } else {
    HashRecordsPortable(records, count, hashes);
  }
}

void HashRecordsPortable(const std::string_view* records, std::size_t count, RecordHash* hashes) {
  std::size_t i = 0;
  for (; i + kGroup <= count; i += kGroup) {
    bool sameSize = true;
    for (std::size_t j = 1; j < kGroup; ++j)
      sameSize = sameSize && records[i + j].size() == records[i].size();
    if (sameSize) {
      HashGroup(records + i, hashes + i);
    } else {
      for (std::size_t j = 0; j < kGroup; ++j) hashes[i + j] = HashOne(records[i + j]);
    }
  }
  for (; i < count; ++i) hashes[i] = HashOne(records[i]);
}

void WriteUid(const RecordHash& recordHash, int occurrence, char* out) {
  // The record's bytes, then '#' and the occurrence in decimal.
  char suffix[16] = {'#'};
  const std::size_t length =
      static_cast<std::size_t>(std::to_chars(suffix + 1, suffix + sizeof suffix, occurrence).ptr - suffix);
  const std::string_view suffixText(suffix, length);
  std::uint64_t high = Fnv1a(suffixText, recordHash.high);
  std::uint64_t low = Fnv1a(suffixText, recordHash.low);
  // Version 8 (a UUID of the maker's own kind) and the RFC 4122 variant bits.
  high = (high & ~0xF000ULL) | 0x8000ULL;
  low = (low & ~(0x3ULL << 62)) | (0x2ULL << 62);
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

std::string ContentUid(std::string_view recordBytes, int occurrence) {
  std::string uid(kUidLength, '\0');
  WriteUid(HashOne(recordBytes), occurrence, uid.data());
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
    WriteUid(hashes[i], occurrences[i], uid.data());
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
