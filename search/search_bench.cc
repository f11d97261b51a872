// Measures the scan of a full address book (32,767 records) beside a plain read of the same file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/scripted_devices.h"
#include "records/address_file.h"
#include "records/address_record.h"
#include "search/scan_records.h"
#include "testing/sample_records.h"
#include "testing/scratch_files.h"

namespace search {
namespace {

// The largest book the program can count.
std::vector<records::AddressRecord> FullList() {
  records::AddressRecord r;
  r.city = "PLAINVILLE";
  r.relation = records::kFriend;
  std::vector<records::AddressRecord> list(records::kMaxRecords, r);
  for (std::int32_t n = 1; n <= records::kMaxRecords; ++n) list[n - 1].payee = "NAME " + std::to_string(n);
  return list;
}

// Written once and removed when the run ends.
const test_support::ScratchAddressFile& Book() {
  static const test_support::ScratchAddressFile book(FullList());
  return book;
}

records::RecordTest CityTest(std::string text) { return {records::kCity, std::move(text)}; }

void Scan(benchmark::State& s, const records::RecordTest& test, std::int32_t expectedHits) {
  platform::testing::ScriptedDevices dev;
  console::Console console(dev.devices());
  records::RecordState state;
  state.path = Book().path();
  SearchState hits;
  for (auto _ : s) {
    ScanRecords(console, state, hits, test);
    if (hits.hitCount != expectedHits) s.SkipWithError("wrong hit count");
  }
  s.SetItemsProcessed(s.iterations() * records::kMaxRecords);
}

void BM_ScanEveryRecordHits(benchmark::State& s) { Scan(s, CityTest("VILLE"), records::kMaxRecords); }
void BM_ScanNoRecordHits(benchmark::State& s) { Scan(s, CityTest("HARTFORD"), 0); }

// What the scan costs at least: every record read once through the data file's ReadRecord.
void BM_ReadEveryRecord(benchmark::State& s) {
  records::RecordState state;
  state.path = Book().path();
  for (auto _ : s) {
    records::OpenAddressFile(state, records::Access::kRead);
    for (std::int32_t r = 1; r <= state.recordCount; ++r) records::ReadRecord(state, r);
    benchmark::DoNotOptimize(state.currentRecord);
    records::CloseAddressFile(state);
  }
  s.SetItemsProcessed(s.iterations() * records::kMaxRecords);
}

// For comparison only: the same bytes read in 64 KiB blocks, what a bulk read of records could cost.
void BM_ReadFileInBlocks(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(test_support::ReadInBlocks(Book().path()));
  s.SetItemsProcessed(s.iterations() * records::kMaxRecords);
}

BENCHMARK(BM_ReadEveryRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanEveryRecordHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanNoRecordHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileInBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace search
