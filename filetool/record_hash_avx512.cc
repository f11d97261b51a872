// The records' FNV-1a hashes sixteen at a time in AVX-512 lanes, for the processors that have it.
#include "filetool/record_hash_avx512.h"

#include <cstdint>

#include "filetool/fnv_hash.h"
#include "records/address_record.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace filetool {

#if defined(__x86_64__)
namespace {

constexpr std::size_t kLanes = 8;
// Two vectors of eight records in step: one alone waits on each multiplication.
constexpr std::size_t kVectors = 2;
constexpr std::size_t kGroup = kLanes * kVectors;
constexpr std::size_t kWords = records::kRecordLength / 8;  // 21 whole words, then 6 bytes
constexpr std::size_t kTailBytes = records::kRecordLength % 8;
constexpr std::size_t kCacheLine = 64;

// Eight 64-bit lanes, one a record, in the compiler's vector arithmetic (one instruction each).
using Lanes = std::uint64_t __attribute__((vector_size(64)));

// Eight bytes of each lane's record from base + offsets + at. The masked gather with a zero start
// says the same as the plain one, which trips GCC 12's warning about an uninitialised value.
[[gnu::target("avx512f,avx512dq,avx512bw")]] inline Lanes Gather(const char* base, __m512i offsets,
                                                                 std::size_t at) {
  return reinterpret_cast<Lanes>(
      _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), 0xFF, offsets, base + at, 1));
}

// hash ^ (word & 0xFF) in each lane, in one instruction (a ternary logic: A ^ (B & C)).
[[gnu::target("avx512f,avx512dq,avx512bw")]] inline Lanes XorLowByte(Lanes hash, Lanes word) {
  return reinterpret_cast<Lanes>(_mm512_ternarylogic_epi64(
      reinterpret_cast<__m512i>(hash), reinterpret_cast<__m512i>(word), _mm512_set1_epi64(0xFF), 0x78));
}

// Sixteen records in step, record j at base + offsetList[j]: each gather fetches eight bytes of
// eight records, taken one byte at a time from the low end.
[[gnu::target("avx512f,avx512dq,avx512bw")]] void HashGroup(const char* base, const long long* offsetList,
                                                            RecordHash* hashes) {
  __m512i offsets[kVectors];
  Lanes high[kVectors];
  Lanes low[kVectors];
  for (std::size_t v = 0; v < kVectors; ++v) {
    offsets[v] = _mm512_loadu_si512(offsetList + v * kLanes);
    high[v] = Lanes{} + kFnvOffsetBasis;
    low[v] = Lanes{} + kLowHashBasis;
  }
  // Word by word; the last bytes come from the word that ends with the record, its first bytes
  // skipped, so that nothing past the record is read.
  for (std::size_t word = 0; word <= kWords; ++word) {
    const std::size_t at = word < kWords ? word * 8 : records::kRecordLength - 8;
    const std::size_t skip = word < kWords ? 0 : 8 - kTailBytes;
    Lanes words[kVectors];
    for (std::size_t v = 0; v < kVectors; ++v) words[v] = Gather(base, offsets[v], at) >> (8 * skip);
    for (std::size_t i = skip; i < 8; ++i) {
      for (std::size_t v = 0; v < kVectors; ++v) {
        high[v] = XorLowByte(high[v], words[v]) * kFnvPrime;
        low[v] = XorLowByte(low[v], words[v]) * kFnvPrime;
        words[v] >>= 8;
      }
    }
  }
  for (std::size_t v = 0; v < kVectors; ++v) {
    for (std::size_t j = 0; j < kLanes; ++j) hashes[v * kLanes + j] = {high[v][j], low[v][j]};
  }
}

// The group's offsets from its first record, or nothing when one of them is not of full length.
bool OffsetsOfGroup(const std::string_view* records, long long* offsets) {
  const auto first = reinterpret_cast<std::uintptr_t>(records[0].data());
  for (std::size_t j = 0; j < kGroup; ++j) {
    if (records[j].size() != records::kRecordLength) return false;
    offsets[j] = static_cast<long long>(reinterpret_cast<std::uintptr_t>(records[j].data()) - first);
  }
  return true;
}

}  // namespace

bool CanHashWithAvx512() {
  static const bool kCan = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                           __builtin_cpu_supports("avx512bw");
  return kCan;
}

void HashRecordsAvx512(const std::string_view* records, std::size_t count, RecordHash* hashes) {
  std::size_t i = 0;
  for (; i + kGroup <= count; i += kGroup) {
    long long offsets[kGroup];
    // The next group's records fetched into the cache while this one is hashed: a gather waits for
    // every record it reads, and the file was read just now, past the nearer caches. (Here in the
    // loop: the compiler drops a function that only prefetches.)
    for (std::size_t j = i + kGroup; j < i + 2 * kGroup && j < count; ++j) {
      for (std::size_t at = 0; at < records[j].size(); at += kCacheLine)
        __builtin_prefetch(records[j].data() + at);
    }
    if (OffsetsOfGroup(records + i, offsets)) {
      HashGroup(records[i].data(), offsets, hashes + i);
    } else {
      HashRecordsPortable(records + i, kGroup, hashes + i);
    }
  }
  HashRecordsPortable(records + i, count - i, hashes + i);
}

#else

bool CanHashWithAvx512() { return false; }

void HashRecordsAvx512(const std::string_view* records, std::size_t count, RecordHash* hashes) {
  HashRecordsPortable(records, count, hashes);
}

#endif

}  // namespace filetool
