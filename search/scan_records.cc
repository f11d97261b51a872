// The scan of address.dat: one pass over every record, collecting the hits with a running count.
#include "search/scan_records.h"

namespace search {

bool Matches(const RecordTest& test, const records::AddressRecord& record) {
  const std::string_view stored = test.field(record);
  return test.wholeField ? stored == test.text : stored.find(test.text) != std::string_view::npos;
}

void ScanRecords(console::Console& console, records::RecordState& state, SearchState& hits, const RecordTest& test) {
  hits.hitCount = 0;
  records::OpenAddressFile(state, records::Access::kRead);
  for (std::int32_t r = 1; r <= state.recordCount; ++r) {
    records::ReadRecord(state, r);
    if (!Matches(test, state.currentRecord)) continue;
    ++hits.hitCount;
    const auto index = static_cast<std::size_t>(hits.hitCount);
    if (hits.hitList.size() <= index) hits.hitList.resize(index + 1);
    hits.hitList[index] = r;
    console.SetColour(platform::kLightRed);
    console.MoveCursor(12, 25);
    console.WriteText("RECORDS FOUND:");
    console.WriteNumber(hits.hitCount, true);
  }
  records::CloseAddressFile(state);
}

}  // namespace search
