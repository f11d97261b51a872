// The scan of address.dat: one pass over every record, collecting the hits with a running count.
#include "search/scan_records.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

// Whether the text stands at `at` in the field (its first byte already found there).
bool RestAt(const char* field, std::size_t at, std::string_view text) {
  return std::memcmp(field + at + 1, text.data() + 1, text.size() - 1) == 0;
}

// Whether the field holds the text at any position; the empty text is everywhere. Eight places
// are looked at in one step for the text's first byte (the scan tests every record of the file,
// and a byte at a time cost it as much as reading the file).
bool Contains(const char* field, std::size_t width, std::string_view text) {
  if (text.empty()) return true;
  if (text.size() > width) return false;
  const std::size_t places = width - text.size() + 1;
  const auto first = static_cast<unsigned char>(text.front());
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    for (; at < places && at + 8 <= width; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, field + at, sizeof word);
      const std::uint64_t equal = word ^ (kOnes * first);
      // A high bit for every byte that is the first one (and perhaps for some above it).
      for (std::uint64_t found = (equal - kOnes) & ~equal & kHighs; found != 0; found &= found - 1) {
        const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        if (place < places && static_cast<unsigned char>(field[place]) == first &&
            RestAt(field, place, text)) {
          return true;
        }
      }
    }
  }
  for (; at < places; ++at) {
    if (static_cast<unsigned char>(field[at]) == first && RestAt(field, at, text)) return true;
  }
  return false;
}

bool MatchesAt(const RecordTest& test, const char* record) {
  const char* field = record + test.field.offset;
  if (test.wholeField) {
    return test.text.size() == test.field.width &&
           std::memcmp(field, test.text.data(), test.text.size()) == 0;
  }
  return Contains(field, test.field.width, test.text);
}

}  // namespace

bool Matches(const RecordTest& test, std::string_view record) { return MatchesAt(test, record.data()); }

void ScanRecords(console::Console& console, records::RecordState& state, SearchState& hits,
                 const RecordTest& test) {
  hits.hitCount = 0;
  records::OpenAddressFile(state, records::Access::kRead);
  const FoundCount count(console, hits);
  // The records are tested where they were read into, a block at a time, and only a short one at
  // the end of the file (which reads as blanks) is copied: a call and a copy for every record cost
  // the scan about as much as reading the file.
  for (std::int32_t r = 1; r <= state.recordCount;) {
    std::string_view block = records::RecordBytes(state, r);
    // At least the record asked for: one that the file no longer holds (it has shrunk since it was
    // opened) reads as blanks, as ReadRecord reads it, and the scan goes on.
    do {
      const char* record = block.data();
      if (block.size() < records::kRecordLength) {
        records::DecodeRecordInto(block, state.currentRecord);
        record = reinterpret_cast<const char*>(&state.currentRecord);
        block = {};
      } else {
        block.remove_prefix(records::kRecordLength);
      }
      if (!MatchesAt(test, record)) continue;
      ++hits.hitCount;
      const auto index = static_cast<std::size_t>(hits.hitCount);
      if (hits.hitList.size() <= index) hits.hitList.resize(index + 1);
      hits.hitList[index] = r;
    } while (++r <= state.recordCount && !block.empty());
  }
  // The scan leaves the last record in the record buffer, as reading them one by one does.
  if (state.recordCount > 0) records::ReadRecord(state, state.recordCount);
  records::CloseAddressFile(state);
}

}  // namespace search
