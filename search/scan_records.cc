// The scan of address.dat: one pass over every record, collecting the hits with a running count.
#include "search/scan_records.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace search {
namespace {

// The running count on the screen. The screen reaches the terminal only when the program waits,
// and the scan never waits, so the count is written once, when the scan ends, however it ends;
// what every wait shows is the same as if it had been rewritten after each hit.
class FoundCount {
 public:
  FoundCount(console::Console& console, const SearchState& hits) : console_(console), hits_(hits) {}
  FoundCount(const FoundCount&) = delete;
  FoundCount& operator=(const FoundCount&) = delete;
  ~FoundCount() {
    if (hits_.hitCount == 0) return;
    console_.SetColour(platform::kLightRed);
    console_.MoveCursor(12, 25);
    console_.WriteText("RECORDS FOUND:");
    console_.WriteNumber(hits_.hitCount, true);
  }

 private:
  console::Console& console_;
  const SearchState& hits_;
};

#if defined(__SSE2__)
// The test of a field for a text, made once for a scan, where the places that hold the text's
// first byte can be found sixteen at a time within the record (up to 64 places, which every text
// field has but the comment with a text of a byte or two): the places of four records at once,
// when most records hold none, and a place that does checked with one more compare.
class ChunkTest {
 public:
  static constexpr std::size_t kChunk = 16;

  explicit ChunkTest(const records::RecordTest& test)
      : offset_(test.field.offset),
        readable_(records::kRecordLength - test.field.offset),
        text_(test.text),
        places_(!test.text.empty() && test.text.size() <= test.field.width
                    ? test.field.width - test.text.size() + 1
                    : 0),
        chunks_((places_ + kChunk - 1) / kChunk),
        usable_(!test.wholeField && places_ > 0 && places_ <= 64 && chunks_ * kChunk <= readable_) {
    if (!usable_) return;
    firsts_ = _mm_set1_epi8(text_.front());
    placesMask_ = places_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << places_) - 1;
    char padded[kChunk] = {};
    const std::size_t compared = std::min(text_.size(), kChunk);
    std::memcpy(padded, text_.data(), compared);
    text16_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded));
    textMask_ = compared == kChunk ? 0xFFFFu : (1u << compared) - 1;
  }

  bool usable() const { return usable_; }

  // The places of the record's field that hold the text's first byte, a bit each.
  std::uint64_t Candidates(const char* record) const {
    const char* const field = record + offset_;
    std::uint64_t found = 0;
    for (std::size_t c = 0; c < chunks_; ++c) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + c * kChunk));
      found |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, firsts_))) << (c * kChunk);
    }
    return found & placesMask_;
  }

  // Whether the text stands at one of the candidate places.
  bool TextAtOneOf(const char* record, std::uint64_t candidates) const {
    const char* const field = record + offset_;
    for (; candidates != 0; candidates &= candidates - 1) {
      const auto place = static_cast<std::size_t>(std::countr_zero(candidates));
      if (text_.size() <= kChunk && place + kChunk <= readable_) {
        const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + place));
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(there, text16_)));
        if ((same & textMask_) == textMask_) return true;
      } else if (std::memcmp(field + place, text_.data(), text_.size()) == 0) {
        return true;
      }
    }
    return false;
  }

 private:
  std::size_t offset_;
  std::size_t readable_;  // bytes of the record from the field's start
  std::string_view text_;
  std::size_t places_;
  std::size_t chunks_;
  bool usable_;
  __m128i firsts_{};
  std::uint64_t placesMask_ = 0;
  __m128i text16_{};
  unsigned textMask_ = 0;
};
#endif

}  // namespace

void ScanRecords(console::Console& console, records::RecordState& state, SearchState& hits,
                 const records::RecordTest& test) {
  hits.hitCount = 0;
  records::OpenAddressFile(state, records::Access::kRead);
  const FoundCount count(console, hits);
  const auto hit = [&hits](std::int32_t r) {
    const auto index = static_cast<std::size_t>(++hits.hitCount);
    if (hits.hitList.size() <= index) hits.hitList.resize(index + 1);
    hits.hitList[index] = r;
  };
#if defined(__SSE2__)
  const ChunkTest chunks(test);
#endif
  // The records are tested where they were read into, a block at a time, and only a short one at
  // the end of the file is copied: a call and a copy for every record cost the scan about as much
  // as reading the file.
  for (std::int32_t r = 1; r <= state.recordCount;) {
    std::string_view block = records::RecordBytes(state, r);
    const auto whole = static_cast<std::int32_t>(
        std::min(block.size() / records::kRecordLength, static_cast<std::size_t>(state.recordCount - r + 1)));
    const std::int32_t start = r;
    const std::int32_t end = r + whole;
    // Record n of the block's whole ones.
    const auto at = [&](std::int32_t n) {
      return block.data() + static_cast<std::size_t>(n - start) * records::kRecordLength;
    };
#if defined(__SSE2__)
    if (chunks.usable()) {
      // Four records at a time while there are four.
      for (; r + 4 <= end; r += 4) {
        const std::uint64_t found[4] = {chunks.Candidates(at(r)), chunks.Candidates(at(r + 1)),
                                        chunks.Candidates(at(r + 2)), chunks.Candidates(at(r + 3))};
        if ((found[0] | found[1] | found[2] | found[3]) == 0) continue;
        for (std::int32_t k = 0; k < 4; ++k) {
          if (found[k] != 0 && chunks.TextAtOneOf(at(r + k), found[k])) hit(r + k);
        }
      }
    }
#endif
    for (; r < end; ++r) {
      if (records::MatchesAt(test, at(r))) hit(r);
    }
    block.remove_prefix(static_cast<std::size_t>(whole) * records::kRecordLength);
    // The file's last record, which it holds only part of, or one it does not hold at all (it
    // has shrunk since it was opened): it reads as blanks, as ReadRecord reads it, and the scan
    // goes on to the next.
    if (r <= state.recordCount && (!block.empty() || whole == 0)) {
      records::DecodeRecordInto(block, state.currentRecord);
      if (records::MatchesAt(test, reinterpret_cast<const char*>(&state.currentRecord))) hit(r);
      ++r;
    }
  }
  // The scan leaves the last record in the record buffer, as reading them one by one does.
  if (state.recordCount > 0) records::ReadRecord(state, state.recordCount);
  records::CloseAddressFile(state);
}

}  // namespace search
