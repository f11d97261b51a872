// Benchmark of the full listing of a file of 32,767 records beside a plain read of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/scripted_devices.h"
#include "print/reports.h"
#include "print/scratch_address_file.h"

namespace print {
namespace {

// The same 32,767 records for every benchmark of the run.
std::vector<records::AddressRecord> FullList() {
  std::vector<records::AddressRecord> list(records::kMaxRecords, testing::SampleRecord());
  for (int r = 1; r <= records::kMaxRecords; ++r) list[r - 1].payee = "NAME " + std::to_string(r);
  return list;
}

const testing::ScratchAddressFile& File() {
  static const testing::ScratchAddressFile file(FullList());
  return file;
}

void BM_PrintFullListing(benchmark::State& run) {
  platform::testing::ScriptedDevices rig;
  console::Console console(rig.devices());
  records::RecordState state;
  state.path = File().path();
  for (auto _ : run) {
    rig.printer.bytes.clear();
    PrintFullListing(console, state);
    benchmark::DoNotOptimize(rig.printer.bytes.data());
  }
  run.counters["printed_bytes"] = static_cast<double>(rig.printer.bytes.size());
  run.SetItemsProcessed(run.iterations() * records::kMaxRecords);
}
BENCHMARK(BM_PrintFullListing)->Unit(benchmark::kMillisecond);

// Every record through ReadRecord, as the listing reads them, without printing.
void BM_ReadEveryRecord(benchmark::State& run) {
  records::RecordState state;
  state.path = File().path();
  for (auto _ : run) {
    records::OpenAddressFile(state, records::Access::kRead);
    for (std::int32_t r = 1; r <= state.recordCount; ++r) {
      records::ReadRecord(state, r);
      benchmark::DoNotOptimize(state.currentRecord);
    }
    records::CloseAddressFile(state);
  }
  run.SetItemsProcessed(run.iterations() * records::kMaxRecords);
}
BENCHMARK(BM_ReadEveryRecord)->Unit(benchmark::kMillisecond);

// The floor: the whole file read sequentially in large blocks.
void BM_PlainSequentialRead(benchmark::State& run) {
  std::string block(1 << 16, '\0');
  for (auto _ : run) {
    const int fd = open(File().path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      run.SkipWithError("cannot open the address file");
      break;
    }
    std::size_t total = 0;
    for (ssize_t n; (n = read(fd, block.data(), block.size())) > 0;) total += static_cast<std::size_t>(n);
    close(fd);
    benchmark::DoNotOptimize(total);
  }
  run.SetItemsProcessed(run.iterations() * records::kMaxRecords);
}
BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace print
