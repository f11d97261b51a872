// The record's fields read 16 bytes at a time (SSE2, on every x86-64) for the export's writers:
// the fields are mostly plain ASCII, which a table lookup per byte made the slowest part.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "filetool/field_rules.h"
#include "records/address_record.h"

namespace filetool {

inline constexpr std::size_t kChunk = 16;

#if defined(__SSE2__)
inline __m128i LoadChunk(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// Bits 0 to count - 1 (count at most 16), for the bytes of a chunk that count.
inline unsigned LowBits(std::size_t count) { return (1u << count) - 1; }

// A bit for each byte of the chunk that is printable ASCII (signed compares: the bytes from 0x80
// are negative).
inline unsigned PrintableBits(__m128i chunk) {
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(chunk, _mm_set1_epi8(0x7F)))));
}

// A bit for each byte of the chunk that is one of the three.
inline unsigned BitsOf(__m128i chunk, char a, char b, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(a)), _mm_cmpeq_epi8(chunk, _mm_set1_epi8(b))),
      _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)))));
}
#endif

// Copies text from a buffer that can be read a chunk past its end in whole chunks (what lies
// past the text goes into the room after it, where the next text is written over it).
inline char* PutPadded(char* out, std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += kChunk) std::memcpy(out + at, text.data() + at, kChunk);
  return out + text.size();
}

// A field of a padded copy of the record without the blanks that pad it, as TrimPadding.
inline std::string_view KeptField(const char* field, std::size_t width) {
#if defined(__SSE2__)
  // From the last chunk back, one compare for the blanks of each.
  for (std::size_t at = (width - 1) / kChunk * kChunk;; at -= kChunk) {
    const auto blanks =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(LoadChunk(field + at), _mm_set1_epi8(' '))));
    const unsigned kept = ~blanks & LowBits(std::min(kChunk, width - at));
    if (kept != 0) return {field, at + static_cast<std::size_t>(std::bit_width(kept))};
    if (at == 0) return {};
  }
#else
  return TrimPadding(std::string_view(field, width));
#endif
}

// The record's bytes with a chunk of blanks after them, so that its fields can be read a chunk at
// a time.
struct PaddedRecord {
  explicit PaddedRecord(const records::AddressRecord& record) {
    static_assert(sizeof record == records::kRecordLength);
    std::memcpy(bytes, &record, records::kRecordLength);
    std::memset(bytes + records::kRecordLength, ' ', kChunk);
  }
  std::string_view Field(records::FieldLayout layout) const {
    return KeptField(bytes + layout.offset, layout.width);
  }
  char bytes[records::kRecordLength + kChunk];
};

}  // namespace filetool
